// The number of file descriptors the process has open, for checking that a
// call closes every descriptor it opens, on failure as on success.
#ifndef MXFONT_TESTS_OPEN_DESCRIPTORS_H
#define MXFONT_TESTS_OPEN_DESCRIPTORS_H

#include <filesystem>

inline int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

#endif
