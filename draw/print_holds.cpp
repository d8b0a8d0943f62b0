// The pool of print holds (PrintHold): one per thread that prints, taken on
// its first print and given back when the thread ends, for the next thread
// to take. A print on a thread whose thread-local objects are being
// destroyed (from another such object's destructor, or from a static
// object's at exit) borrows one for the print alone.
#include <mutex>
#include <new>

#include "draw/prepared_font.h"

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

PrintHold* take_hold(bool& lent) noexcept {
    PrintHold* hold;
    {
        std::lock_guard<std::mutex> lock(pool_lock());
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
    size_t count = 0;
    for (const PrintHold* hold = pool; hold != nullptr; hold = hold->next) count += hold->held[kind].load() == keeper;
    return count;
}

}  // namespace mxfont
