// Writes mxfont.1, the manual page, to standard output; the build runs it.
#include <cstdio>

#include "man_page.h"

int main() { return std::fputs(mxfont::man_page().c_str(), stdout) < 0 ? 1 : 0; }
