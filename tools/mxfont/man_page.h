// The manual page, mxfont.1, made from the same usage table as --help and
// the README's synopsis, so that the three cannot drift apart.
#ifndef MXFONT_TOOLS_MAN_PAGE_H
#define MXFONT_TOOLS_MAN_PAGE_H

#include <string>

namespace mxfont {

// The page, in roff with the man macros.
std::string man_page();

}  // namespace mxfont

#endif
