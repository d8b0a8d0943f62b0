// Printing draws from row masks on processors with AVX-512 and from column
// masks elsewhere; tests that check pixels run under each form this
// processor has.
#ifndef MXFONT_TESTS_DRAWING_FORMS_H
#define MXFONT_TESTS_DRAWING_FORMS_H

#include <vector>

#include "draw/row_masks.h"

struct DrawingForm {
    const char* name;
    bool rows;
};

inline std::vector<DrawingForm> drawing_forms() {
    std::vector<DrawingForm> forms = {{"column masks", false}};
    mxfont::set_row_drawing(true);
    if (mxfont::row_drawing()) forms.push_back({"row masks", true});
    return forms;
}

// Uses one form while in scope, then the processor's default again.
class ScopedDrawingForm {
public:
    explicit ScopedDrawingForm(const DrawingForm& form) { mxfont::set_row_drawing(form.rows); }
    ~ScopedDrawingForm() { mxfont::set_row_drawing(true); }
    ScopedDrawingForm(const ScopedDrawingForm&) = delete;
    ScopedDrawingForm& operator=(const ScopedDrawingForm&) = delete;
};

#endif
