// The pool of print holds (PrintHold): one per thread that prints, taken on
// its first print and given back when the thread ends, for the next thread
// to take. A print on a thread whose thread-local objects are being
// destroyed (from another such object's destructor, or from a static
// object's at exit) borrows one for the print alone.
#include <cstdint>
#include <mutex>
#include <new>

#include "draw/prepared_font.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && __has_include(<linux/membarrier.h>)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#define MXFONT_MEMBARRIER 1
#endif

namespace mxfont {
namespace {

// Made in place on first use and never destroyed, so that prints from
// static objects' destructors find it, and taking no memory from the heap.
std::mutex& pool_lock() {
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* const lock = new (storage) std::mutex;
    return *lock;
}

// The first holds are static: a program of up to this many threads that
// print at once takes none from the heap. The pool is the static holds
// taken so far, then those made on the heap; none is ever freed.
constexpr size_t kStaticHolds = 16;
PrintHold static_holds[kStaticHolds];
size_t static_taken = 0;    // under pool_lock
PrintHold* pool = nullptr;  // under pool_lock

// A free hold of the pool, or a new one; null when there is no memory for
// one. Under pool_lock.
PrintHold* take_free() {
    for (PrintHold* hold = pool; hold != nullptr; hold = hold->next)
        if (!hold->in_use) {
            hold->in_use = true;
            return hold;
        }
    PrintHold* made = static_taken < kStaticHolds ? &static_holds[static_taken++] : new (std::nothrow) PrintHold;
    if (made == nullptr) return nullptr;
    made->in_use = true, made->next = pool, pool = made;
    return made;
}

// Whether this process may ask for barriers on all its threads (asked
// once; under pool_lock).
bool barriers_registered() {
#if defined(MXFONT_MEMBARRIER)
    static const bool registered = syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return registered;
#else
    return false;
#endif
}

// Every thread of the process passes a full barrier; false when it could
// not be asked.
bool barrier_on_all_threads() {
#if defined(MXFONT_MEMBARRIER)
    return syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

bool marks_chosen = false;  // under pool_lock

thread_local bool thread_ended = false;

// Gives the thread's hold back as the thread ends.
struct ThreadsHold {
    PrintHold* hold = nullptr;
    ~ThreadsHold() {
        if (hold != nullptr) give_back_hold(hold);
        thread_hold = nullptr;
        thread_ended = true;
    }
};
thread_local ThreadsHold threads_hold;

}  // namespace

bool use_hold_marks(HoldMarks marks) noexcept {
    std::lock_guard<std::mutex> lock(pool_lock());
    if (marks == HoldMarks::barrier && !barriers_registered()) return false;
    marks_chosen = true;
    hold_marks.store(marks);
    return true;
}

PrintHold* take_hold(bool& lent) noexcept {
    PrintHold* hold;
    {
        std::lock_guard<std::mutex> lock(pool_lock());
        if (!marks_chosen) {
            marks_chosen = true;
            if (barriers_registered()) hold_marks.store(HoldMarks::barrier);
        }
        hold = take_free();
    }
    lent = thread_ended && hold != nullptr;
    if (hold == nullptr || lent) return hold;
    threads_hold.hold = hold;  // the first use of threads_hold: it is destroyed as the thread ends
    thread_hold = hold;
    return hold;
}

void give_back_hold(PrintHold* hold) noexcept {
    std::lock_guard<std::mutex> lock(pool_lock());
    hold->in_use = false;
}

size_t holds_naming(const void* keeper, int kind) noexcept {
    std::lock_guard<std::mutex> lock(pool_lock());
    // Without the barrier a print's plain mark might not show yet: count
    // every hold then, so that nothing is let go.
    if (hold_marks.load() == HoldMarks::barrier && !barrier_on_all_threads()) return SIZE_MAX;
    size_t count = 0;
    for (const PrintHold* hold = pool; hold != nullptr; hold = hold->next) count += hold->held[kind].load() == keeper;
    return count;
}

}  // namespace mxfont
