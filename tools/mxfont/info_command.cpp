// mxfont info FONT.mxf [--glyph C]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "char_list.h"
#include "cli.h"
#include "commands.h"
#include "font_ink.h"

namespace mxfont {

namespace {

// Cells are stored column first, as glyphs[code][x][y], so rows are printed by walking x inside y.
// The array is read directly, so `code` has to be 0 to 127; info_command sends higher ones to
// print_char. Whatever differs from the font's blank value counts as drawn.
void print_glyph(const SDL_Font& font, int code) {
    std::printf("glyph %d, %dx%d ('#' drawn):\n", code, font.width, font.height);
    for (int y = 0; y < font.height; ++y) {
        for (int x = 0; x < font.width; ++x) std::putchar(font.glyphs[code][x][y] != font.blank ? '#' : '.');
        std::putchar('\n');
    }
}

// A glyph beyond 127, from its rows of bits; false when the font has none.
bool print_char(const SDL_Font& font, uint32_t code) {
    // Whole bytes per row: a width of 9 gives (9 + 7) / 8 = 2.
    const size_t row_bytes = (static_cast<size_t>(font.width) + 7) / 8;
    std::vector<unsigned char> bits(row_bytes * static_cast<size_t>(font.height));
    // Looked up before anything is printed, so a font without the glyph leaves standard output
    // empty and the caller reports it.
    if (SDL_get_font_char(&font, code, bits.data(), nullptr) != 1) return false;
    std::printf("glyph %s, %dx%d ('#' drawn):\n", code_point_text(code).c_str(), font.width, font.height);
    for (int y = 0; y < font.height; ++y) {
        const unsigned char* row = bits.data() + static_cast<size_t>(y) * row_bytes;
        // The leftmost cell is the highest bit: x = 10 tests row[1] with 0x80 >> 2, or 0x20.
        for (int x = 0; x < font.width; ++x) std::putchar(row[x / 8] & (0x80 >> (x % 8)) ? '#' : '.');
        std::putchar('\n');
    }
    return true;
}

// An SDL stream over a file descriptor that counts the bytes it reads.
struct CountedInput {
    // Not owned: read_font_and_length opens and closes it.
    int fd;
    long long bytes = 0;
    // Stays set once a read fails, so later calls to read_some return -1 too.
    bool failed = false;
    // Kept at the failure, since later calls may overwrite errno.
    int error_number = 0;

    // SDL's read callback, which returns whole objects, not bytes: 38 bytes at size 4 return 9,
    // though all 38 are consumed and counted.
    static int read(SDL_RWops* rw, void* data, int size, int count) {
        auto* in = static_cast<CountedInput*>(rw->hidden.unknown.data1);
        const ssize_t n = in->read_some(data, static_cast<size_t>(size) * static_cast<size_t>(count));
        return n < 0 ? -1 : static_cast<int>(n / size);
    }
    // A pipe may hand over less than was asked for, so this goes on until `size` bytes are in, the
    // input ends or a read fails. Bytes that came before a failure are still counted.
    ssize_t read_some(void* data, size_t size) {
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, static_cast<char*>(data) + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true, error_number = errno;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes += static_cast<long long>(got);
        return failed ? -1 : static_cast<ssize_t>(got);
    }
};

// Reads the font at `path` and the file's length in bytes. A pipe or a
// device has no length of its own: it is what came through, read to the
// end.
bool read_font_and_length(const std::string& path, FontHolder& f, long long& length, std::string& error) {
    struct stat st;
    // Files that cannot be looked up and directories also take this branch, so that their message
    // is FontHolder's. The second stat takes the length after the read.
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        if (!f.read(path, error)) return false;
        if (stat(path.c_str(), &st) != 0) return error = "cannot look up '" + path + "'", false;
        length = static_cast<long long>(st.st_size);
        return true;
    }
    // The bytes of a pipe come through once, so the same pass has to feed the font reader and
    // count them.
    CountedInput in{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return f.read(path, error);  // its message
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        close(in.fd);
        return error = "out of memory", false;
    }
    // `in` lives on this stack frame; the stream pointing to it is freed before the function
    // returns.
    rw->hidden.unknown.data1 = &in;
    // Seeking and writing are refused, so the font has to be read front to back.
    rw->seek = [](SDL_RWops*, int, int) { return -1; };
    rw->read = CountedInput::read;
    rw->write = [](SDL_RWops*, const void*, int, int) { return -1; };
    // Does nothing, because the descriptor is still needed below to read what follows the font.
    rw->close = [](SDL_RWops*) { return 0; };
    // Without this, an older SDL error would look like a refused metrics block after a successful
    // read.
    SDL_ClearError();
    f.refused.clear();
    const bool read = SDL_read_font_RW(&f.font, rw, 0);
    SDL_FreeRW(rw);
    if (!read) error = "'" + path + "': " + SDL_GetError();
    // The reader speaks on success only of a refused metrics block.
    if (read && *SDL_GetError() != '\0') {
        f.refused = "'" + path + "': " + SDL_GetError();
        std::fprintf(stderr, "mxfont: %s; the font is read without metrics\n", f.refused.c_str());
    }
    std::vector<char> rest(64 * 1024);
    // Counts what the font reader left unread. With 100 bytes left, the first call returns 100 and
    // the second 0, which ends the loop; a failure's -1 ends it too.
    while (read && in.read_some(rest.data(), rest.size()) > 0) {
    }
    close(in.fd);
    // Replaces the font reader's message, as a failed read is the real cause of whatever it
    // complained about.
    if (in.failed) error = "'" + path + "': cannot read: " + std::strerror(in.error_number);
    length = in.bytes;
    return read && !in.failed;
}

}  // namespace

// Checks the arguments before touching the file. With --glyph it prints that one glyph and stops;
// otherwise it prints the summary lines and then the table of the first 128 glyphs.
int info_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {"--glyph"}, {});
    if (args.help) return std::fputs(usage_of("info").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    if (args.positional.size() != 1) return usage_error("info takes one font file (see --help)");
    const std::string& path = args.positional[0];

    // -1 stands for no --glyph; 64 bits hold it beside any uint32_t code point.
    int64_t code = -1;
    if (const std::string* v = args.get("--glyph")) {
        uint32_t point = 0;
        if (!parse_code_point_arg(*v, point))
            return usage_error("--glyph takes one character or a code point such as U+0416, 0x416 or 1046, not '" +
                               *v + "'");
        code = point;
    }

    FontHolder f;
    std::string error;
    long long length = 0;
    if (!read_font_and_length(path, f, length, error)) {
        // Not an .mxf font, but one FreeType reads: say what convert would take from it.
        std::string faces_error;
        // Depends on the wording of the reader's message, so the two must change together. If
        // print_faces fails as well, its own error is dropped and the first one reported.
        if (std::strstr(error.c_str(), "not an mxfont font file") != nullptr && code < 0 &&
            print_faces(path, faces_error) == 0)
            return 0;
        return fail(error);
    }
    const SDL_Font& font = f.font;
    if (code >= 128) {
        if (print_char(font, static_cast<uint32_t>(code))) return 0;
        return fail("'" + path + "' holds no glyph for " + code_point_text(static_cast<uint32_t>(code)));
    }
    if (code >= 0) {
        print_glyph(font, static_cast<int>(code));
        return 0;
    }
    // An 8x16 font has 128 * 8 * 16 = 16384 cells of 4 bytes, which with the header end at byte
    // 65552.
    const long long cells = 128LL * font.width * font.height;
    std::printf("%s: %dx%d cells, blank %d\n", path.c_str(), font.width, font.height, font.blank);
    // Negative for a file that ends early, and then not printed. For 8x16 and 32784 bytes, (32784
    // - 16) / 4 = 8192 of 16384 cells are present; the minimum below stops bytes after the glyphs
    // from counting as cells.
    const long long after = length - 16 - 4 * cells;
    std::printf("file: %lld bytes (header 16, %lld of %lld cells present%s)\n", length,
                std::min<long long>((length - 16) / 4, cells), cells,
                after > 0 ? (", " + std::to_string(after) + " bytes after the glyphs").c_str() : "");
    // The characters beyond 127, as runs of code points.
    const size_t run_count = SDL_get_font_char_ranges(&font, nullptr, 0);
    if (run_count == 0) {
        std::printf("characters beyond 127: none\n");
    } else {
        // Sized by the call above, which passes no buffer and gets just the number of runs.
        std::vector<SDL_CharRange> runs(run_count);
        SDL_get_font_char_ranges(&font, runs.data(), runs.size());
        std::string text;
        for (const SDL_CharRange& r : runs)
            text += (text.empty() ? "" : ", ") + code_point_text(r.first) +
                    (r.last > r.first ? "-" + code_point_text(r.last) : "");
        std::printf("characters beyond 127: %zu in %zu run%s: %s\n", SDL_font_char_count(&font), run_count,
                    run_count == 1 ? "" : "s", text.c_str());
    }
    const SDL_FontMetrics* m = font.metrics;
    if (m != nullptr) {
        const std::string name = m->name[0] != '\0' ? "\"" + std::string(m->name) + "\"" : "no name";
        std::printf("metrics: %s, %s; ascent %d, descent %d, line skip %d, baseline above cell row %d\n",
                    name.c_str(), m->monospaced ? "monospaced" : "proportional", m->ascent, m->descent, m->line_skip,
                    m->baseline);
    } else if (!f.refused.empty()) {
        // The refusal text has to contain "metrics block": printing starts there, dropping what
        // comes before, such as the path.
        std::printf("metrics: none (%s)\n", f.refused.substr(f.refused.find("metrics block")).c_str());
    } else {
        std::printf("metrics: none in the file\n");
    }
    // With metrics, each glyph's advance and the pen-relative column of its
    // cell column 0, and the glyphs without ink that move the pen.
    std::printf(m != nullptr ? "code  char  ink box (x y w h)  advance  left\n" : "code  char  ink box (x y w h)\n");
    for (int c = 0; c < 128; ++c) {
        const InkBox box = ink_box(font, c);
        // A space without ink but with an advance is still listed, its ink box shown as "-".
        if (box.w == 0 && (m == nullptr || m->glyphs[c].advance == 0)) continue;
        // Control codes would disturb the terminal, so they print as a blank.
        const char shown = c >= 33 && c <= 126 ? static_cast<char>(c) : ' ';
        // Fits four ints of up to 11 characters, three spaces and the terminator: 44 + 3 + 1 = 48.
        char ink[48] = "-";
        if (box.w > 0) std::snprintf(ink, sizeof ink, "%d %d %d %d", box.x, box.y, box.w, box.h);
        if (m == nullptr) std::printf("%4d  %c     %s\n", c, shown, ink);
        else std::printf("%4d  %c     %-17s  %7d  %4d\n", c, shown, ink, m->glyphs[c].advance, m->glyphs[c].left);
    }
    return 0;
}

}  // namespace mxfont
