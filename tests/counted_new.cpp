#include "tests/counted_new.h"

#include <cstdlib>
#include <new>

namespace counted_new {
long live = 0;
long made = 0;
long allocations_left = -1;
bool refused = false;
}  // namespace counted_new

void* operator new(size_t size) {
    if (counted_new::allocations_left == 0) {
        counted_new::refused = true;
        throw std::bad_alloc();
    }
    if (counted_new::allocations_left > 0) --counted_new::allocations_left;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        ++counted_new::live, ++counted_new::made;
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
    if (p != nullptr) --counted_new::live;
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
