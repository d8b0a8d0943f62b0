// The save and read tests link with the system calls that saving and
// reading make wrapped (ld --wrap): each wrapper passes the call on to the
// C library unless the test has armed a failure for it, so that error
// paths only a failing disk, a full file system or a signal reach can be
// run on demand.
#ifndef MXFONT_TESTS_FAILING_CALLS_H
#define MXFONT_TESTS_FAILING_CALLS_H

#include <cstddef>

enum class Call { open, read, write, fsync, fchmod, fchown, linkat, rename, close, kCount };

const char* call_name(Call call);

// What happens to one kind of call while armed.
struct CallFailure {
    int skip = 0;     // calls let through first
    int times = 0;    // then this many fail (0: none)
    int error = 0;    // with this errno
    int fired = 0;    // failures given so far
};

struct FailingCalls {
    CallFailure calls[static_cast<int>(Call::kCount)];
    // Writes and reads pass on at most this many bytes (0: no limit), as a
    // pipe or a slow device may.
    size_t short_transfer = 0;
    // Opens with O_TMPFILE fail with EOPNOTSUPP, as on file systems
    // without unnamed files: saving then names its temporary file at once.
    bool no_unnamed_files = false;

    CallFailure& operator[](Call c) { return calls[static_cast<int>(c)]; }
};

// Armed while in scope; every call passes through again afterwards.
extern FailingCalls* g_failing_calls;

class ArmedCalls {
public:
    explicit ArmedCalls(FailingCalls& f) { g_failing_calls = &f; }
    ~ArmedCalls() { g_failing_calls = nullptr; }
    ArmedCalls(const ArmedCalls&) = delete;
    ArmedCalls& operator=(const ArmedCalls&) = delete;
};

#endif
