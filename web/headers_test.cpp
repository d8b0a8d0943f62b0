// The header check of headers_test.c, compiled as C++.
#include "headers_test.c"
