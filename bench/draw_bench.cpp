// Drawing, reading and a demo frame, side by side with two floors (the same
// pixels stored one by one from a list of offsets, and copied as runs of
// adjacent pixels) and with the peer libraries SDL_gfx and SDL_ttf.
// ./run bench prints the table and the targets each case is held to.
#include <SDL.h>
#include <SDL_gfxPrimitives.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "draw/draw.h"
#include "draw/prepared_font.h"
#include "draw/drawing_plan.h"
#include "font/font_chars.h"
#include "allocation_count.h"
#include "table_reporter.h"

namespace {

const char* kMessage = "This is a test of the font \n function!\n =)";
const char* kLines[3] = {"This is a test of the font ", " function!", " =)"};

struct Surface {
    SDL_Surface* s = nullptr;
    Surface(int w, int h, int bits) {
        Uint32 r = 0xFF0000, g = 0xFF00, b = 0xFF;
        if (bits == 8) r = 0xE0, g = 0x1C, b = 0x03;
        if (bits == 16) r = 0xF800, g = 0x07E0, b = 0x1F;
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, r, g, b, 0);
    }
    ~Surface() { SDL_FreeSurface(s); }
    void clear() { SDL_FillRect(s, nullptr, 0); }
};

// One surface per size and depth, shared by every case that draws on it, so
// that a case and its floor store into the very same memory.
SDL_Surface* shared_surface(int w, int h, int bits) {
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Surface>> surfaces;
    auto& s = surfaces[{w, h, bits}];
    if (!s) s = std::make_unique<Surface>(w, h, bits);
    return s->s;
}

SDL_Font g_font;
std::string g_long_text;  // the message ten times: thirty lines

// One call of a case: its position and text, printed through "%s", or
// through "%s %4d" with `number` when the case says so.
struct Call {
    int x, y;
    std::string text;
    int number = -1;  // >= 0: formatted as "%s %4d"
};

std::string formatted(const Call& c) {
    if (c.number < 0) return c.text;
    char number[16];
    std::snprintf(number, sizeof number, " %4d", c.number);
    return c.text + number;
}

// Byte offsets of every pixel the calls cover, found by walking every cell
// of every glyph the plain way (not through the library's fast path).
std::vector<size_t> pixel_offsets(SDL_Surface* s, const std::vector<Call>& calls, int w, int h) {
    std::vector<char> seen(static_cast<size_t>(s->pitch) * s->h);
    std::vector<size_t> offsets;
    for (const Call& call : calls) {
        long pen_x = call.x, pen_y = call.y, advance = 0, step = 0;
        for (unsigned char c : formatted(call)) {
            if (c == '\n') {
                pen_x = call.x, pen_y += step;
                continue;
            }
            for (int j = 0; j < w; ++j)
                for (int i = 0; i < h; ++i) {
                    if (g_font.glyphs[c][SDL_GetFX(&g_font, j, w)][SDL_GetFZ(&g_font, i, h)] == g_font.blank) continue;
                    advance = j, step = std::max<long>(step, i);
                    const long x = pen_x + j, y = pen_y + i;
                    if (x >= s->w || y >= s->h) continue;
                    const size_t off = static_cast<size_t>(y * s->pitch + x * s->format->BytesPerPixel);
                    if (!seen[off]) seen[off] = 1, offsets.push_back(off);
                }
            pen_x += advance;
        }
    }
    return offsets;
}

std::vector<size_t> pixel_offsets(SDL_Surface* s, const std::string& text, int w, int h) {
    return pixel_offsets(s, std::vector<Call>{{0, 0, text}}, w, h);
}

template <int Bpp>
inline void store(Uint8* p, Uint32 v) {
    if constexpr (Bpp == 1) *p = static_cast<Uint8>(v);
    else if constexpr (Bpp == 2) { Uint16 x = static_cast<Uint16>(v); std::memcpy(p, &x, 2); }
    else if constexpr (Bpp == 3) p[0] = static_cast<Uint8>(v), p[1] = static_cast<Uint8>(v >> 8), p[2] = static_cast<Uint8>(v >> 16);
    else std::memcpy(p, &v, 4);
}

// Not inlined: the placement search below and the benchmark loop then time
// the very same machine code. Aligned to 64 bytes (and its loop too: the
// bench is built with -falign-loops=64), so that where the code lies does
// not slow it: a loop across a 64-byte boundary made it up to 1.85 x slower.
template <int Bpp>
__attribute__((noinline, aligned(64))) void store_all(Uint8* pixels, const size_t* begin, const size_t* end, Uint32 color) {
    for (const size_t* off = begin; off != end; ++off) store<Bpp>(pixels + *off, color);
}

void floor_store(SDL_Surface* s, const size_t* begin, const size_t* end, Uint32 color) {
    Uint8* pixels = static_cast<Uint8*>(s->pixels);
    switch (s->format->BytesPerPixel) {
    case 1: return store_all<1>(pixels, begin, end, color);
    case 2: return store_all<2>(pixels, begin, end, color);
    case 3: return store_all<3>(pixels, begin, end, color);
    default: return store_all<4>(pixels, begin, end, color);
    }
}

// A floor's list, placed where its stores run fastest. Where a list lies
// against the surface within a page moved the floor by up to 1.7 times
// (its loads share cache sets with the stores, and can wait on them when
// their addresses match within a page). A floor is only as good as its
// fastest placement, so it takes the fastest of 16, 256 bytes apart.
template <class T>
class PlacedList {
public:
    // stores(s, begin, end) stores the list's pixels on s.
    template <class Stores>
    PlacedList(SDL_Surface* s, const std::vector<T>& items, Stores&& stores)
        : room_(items.size() + 4096 / sizeof(T)), count_(items.size()) {
        double best = 0;
        size_t best_at = 0;
        for (uintptr_t step = 0; step < 4096; step += 256) {
            const uintptr_t want = (reinterpret_cast<uintptr_t>(s->pixels) + step) % 4096;
            const uintptr_t have = reinterpret_cast<uintptr_t>(room_.data()) % 4096;
            const size_t at = (want + 4096 - have) % 4096 / sizeof(T);
            place(items, at);
            const double ns = time_stores(s, stores);
            if (step == 0 || ns < best) best = ns, best_at = at;
        }
        place(items, best_at);
    }
    const T* begin() const { return begin_; }
    const T* end() const { return begin_ + count_; }
    size_t size() const { return count_; }

private:
    void place(const std::vector<T>& items, size_t at) {
        begin_ = room_.data() + at;
        std::copy(items.begin(), items.end(), begin_);
    }

    template <class Stores>
    double time_stores(SDL_Surface* s, Stores& stores) const {
        double best = 0;
        for (int round = 0; round < 30; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 20; ++i) {
                stores(s, begin(), end());
                benchmark::ClobberMemory();
            }
            const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            if (round == 0 || ns < best) best = ns;
        }
        return best;
    }

    std::vector<T> room_;
    T* begin_ = nullptr;
    size_t count_;
};

// The per-pixel floor: one store per pixel from a list of byte offsets.
class FloorList {
public:
    FloorList(SDL_Surface* s, const std::vector<size_t>& offsets)
        : list_(s, offsets, [](SDL_Surface* on, const size_t* b, const size_t* e) { floor_store(on, b, e, 0x123456); }) {}
    void store(SDL_Surface* s, Uint32 color) const { floor_store(s, list_.begin(), list_.end(), color); }
    size_t size() const { return list_.size(); }

private:
    PlacedList<size_t> list_;
};

// The colour's bytes laid out 8 times.
template <int Bpp>
void lay_out(Uint8* pattern, Uint32 color) {
    for (int i = 0; i < 8; ++i) store<Bpp>(pattern + i * Bpp, color);
}

// Copies Bytes bytes of the pattern to every offset of the list, the loop
// unrolled four times; aligned as store_all is.
template <int Bytes>
__attribute__((noinline, aligned(64))) void copy_all(Uint8* pixels, const uint32_t* begin, const uint32_t* end,
                                                    const Uint8* pattern) {
#pragma GCC unroll 4
    for (const uint32_t* off = begin; off != end; ++off) std::memcpy(pixels + *off, pattern, Bytes);
}

// The run-copying floor: the same pixels as the runs of adjacent pixels of
// each row, each run copied as the widest stores of 8, 4, 2 and 1 pixels
// that fill it, from the colour's bytes laid out 8 times (as a prepared
// font's offsets copy them). The stores of each width are one list in
// address order, stored by an unrolled loop. For scaled text, whose runs
// are long, it is most of the way from the fill floor to copying whole runs.
class RunCopyFloor {
public:
    RunCopyFloor(SDL_Surface* s, std::vector<size_t> offsets)
        : bpp_(s->format->BytesPerPixel), list_(s, lists(s, std::move(offsets)), [this](SDL_Surface* on, const uint32_t* b, const uint32_t*) {
              copy(on, b, 0x123456);
          }) {}
    void store(SDL_Surface* s, Uint32 color) const { copy(s, list_.begin(), color); }
    size_t stores() const { return list_.size(); }

private:
    static constexpr int kWidths = 4;  // stores of 1 << k pixels

    std::vector<uint32_t> lists(SDL_Surface* s, std::vector<size_t> offsets) {
        const size_t bpp = static_cast<size_t>(s->format->BytesPerPixel);
        std::sort(offsets.begin(), offsets.end());
        std::vector<uint32_t> by_width[kWidths];
        for (size_t i = 0; i < offsets.size();) {
            size_t n = 1;  // a run: adjacent pixels, not across a row's end
            while (i + n < offsets.size() && offsets[i + n] == offsets[i] + n * bpp &&
                   offsets[i + n] / static_cast<size_t>(s->pitch) == offsets[i] / static_cast<size_t>(s->pitch))
                ++n;
            for (size_t at = offsets[i], left = n; left > 0;) {
                int k = kWidths - 1;
                while ((size_t{1} << k) > left) --k;
                by_width[k].push_back(static_cast<uint32_t>(at));
                at += (size_t{1} << k) * bpp, left -= size_t{1} << k;
            }
            i += n;
        }
        std::vector<uint32_t> all;
        for (int k = 0; k < kWidths; ++k) {
            first_[k] = all.size();
            all.insert(all.end(), by_width[k].begin(), by_width[k].end());
        }
        first_[kWidths] = all.size();
        return all;
    }

    template <int Bpp>
    void copy_as(Uint8* pixels, const uint32_t* at, const Uint8* pattern) const {
        copy_all<Bpp>(pixels, at + first_[0], at + first_[1], pattern);
        copy_all<2 * Bpp>(pixels, at + first_[1], at + first_[2], pattern);
        copy_all<4 * Bpp>(pixels, at + first_[2], at + first_[3], pattern);
        copy_all<8 * Bpp>(pixels, at + first_[3], at + first_[4], pattern);
    }

    void copy(SDL_Surface* s, const uint32_t* at, Uint32 color) const {
        Uint8 pattern[32];
        Uint8* pixels = static_cast<Uint8*>(s->pixels);
        switch (bpp_) {
        case 1: return lay_out<1>(pattern, color), copy_as<1>(pixels, at, pattern);
        case 2: return lay_out<2>(pattern, color), copy_as<2>(pixels, at, pattern);
        case 3: return lay_out<3>(pattern, color), copy_as<3>(pixels, at, pattern);
        default: return lay_out<4>(pattern, color), copy_as<4>(pixels, at, pattern);
        }
    }

    int bpp_;
    size_t first_[kWidths + 1] = {};
    PlacedList<uint32_t> list_;
};

// The fill floor for scaled text: its pixels as horizontal runs, each
// stored with a fill that the compiler turns into vector stores.
class RunFloor {
public:
    RunFloor(SDL_Surface* s, std::vector<size_t> offsets) : bpp_(s->format->BytesPerPixel) {
        std::sort(offsets.begin(), offsets.end());
        for (size_t off : offsets) {
            if (!runs_.empty() && runs_.back().first + runs_.back().second * bpp_ == off) ++runs_.back().second;
            else runs_.emplace_back(off, 1);
        }
    }
    void store(SDL_Surface* s, Uint32 color) const {
        Uint8* pixels = static_cast<Uint8*>(s->pixels);
        if (bpp_ == 4)
            for (const auto& [off, n] : runs_) std::fill_n(reinterpret_cast<Uint32*>(pixels + off), n, color);
        else
            for (const auto& [off, n] : runs_) floor_run(pixels + off, n, color);
    }

private:
    void floor_run(Uint8* p, size_t n, Uint32 color) const {
        for (size_t i = 0; i < n; ++i, p += bpp_) std::memcpy(p, &color, static_cast<size_t>(bpp_));
    }
    int bpp_;
    std::vector<std::pair<size_t, size_t>> runs_;  // byte offset, pixels
};

// The glyphs a text uses, each once.
std::vector<int32_t**> glyphs_of(const char* text) {
    std::vector<int32_t**> glyphs;
    bool seen[128] = {};
    for (const char* p = text; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 128 || c == '\n' || seen[c]) continue;
        seen[c] = true;
        glyphs.push_back(g_font.glyphs[c]);
    }
    return glyphs;
}

// Reads every cell of the glyphs once: what any drawing that looks at the
// font on every call has to read. It reads 16 cells per load with
// AVX-512 and 8 with AVX2, as the library does.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx512f"))) uint32_t read_cells_avx512(const std::vector<int32_t**>& glyphs) {
    const int32_t width = g_font.width, height = g_font.height;
    const __m512i blank = _mm512_set1_epi32(g_font.blank);
    __m512i any = _mm512_setzero_si512();
    for (int32_t** glyph : glyphs)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; y += 16) {
                const __mmask16 rows = static_cast<__mmask16>(height - y >= 16 ? 0xFFFF : (1u << (height - y)) - 1);
                any = _mm512_or_si512(any, _mm512_xor_si512(_mm512_maskz_loadu_epi32(rows, glyph[x] + y), blank));
            }
    return _mm512_test_epi32_mask(any, any);
}
#endif

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) uint32_t read_cells_avx2(const std::vector<int32_t**>& glyphs) {
    const int32_t width = g_font.width, height = g_font.height;
    const __m256i blank = _mm256_set1_epi32(g_font.blank);
    __m256i any = _mm256_setzero_si256();
    for (int32_t** glyph : glyphs)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; y += 8) {
                const __m256i rows = _mm256_cmpgt_epi32(_mm256_set1_epi32(height - y), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
                any = _mm256_or_si256(any, _mm256_xor_si256(_mm256_maskload_epi32(glyph[x] + y, rows), blank));
            }
    return static_cast<uint32_t>(_mm256_movemask_epi8(any));
}
#endif

// With the instruction set that the library's drawing uses.
uint32_t read_cells(const std::vector<int32_t**>& glyphs) {
#if defined(__x86_64__) || defined(__i386__)
    const mxfont::SimdLevel level = mxfont::simd_level();
    if (level == mxfont::SimdLevel::avx512) return read_cells_avx512(glyphs);
    if (level == mxfont::SimdLevel::avx2) return read_cells_avx2(glyphs);
#endif
    const int32_t width = g_font.width, height = g_font.height, blank = g_font.blank;
    uint32_t any = 0;
    for (int32_t** glyph : glyphs)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) any |= static_cast<uint32_t>(glyph[x][y] ^ blank);
    return any;
}

SDL_Font g_prepared;  // g_font, prepared

struct PrintCase {
    std::vector<std::vector<Call>> texts;  // one is drawn per iteration, in turn
    int glyph_w, glyph_h;                  // the font's own size: SDL_PrintText
    int surface_w, surface_h;
    bool prepared = false;
    bool paletted = false;  // an 8-bit surface with a palette, not masks

    bool scaled() const { return glyph_w != g_font.width || glyph_h != g_font.height; }
};

PrintCase message_case(int scale = 1) {
    return PrintCase{{{{0, 0, kMessage}}}, scale * g_font.width, scale * g_font.height, 640, 480};
}

void print(SDL_Surface* s, const PrintCase& c, const std::vector<Call>& calls, Uint32 color) {
    SDL_Font* font = c.prepared ? &g_prepared : &g_font;
    for (const Call& call : calls) {
        if (!c.scaled()) {
            if (call.number >= 0) SDL_PrintText(s, font, call.x, call.y, color, "%s %4d", call.text.c_str(), call.number);
            else SDL_PrintText(s, font, call.x, call.y, color, "%s", call.text.c_str());
        } else if (call.number >= 0) {
            SDL_PrintTextSized(s, font, call.x, call.y, c.glyph_w, c.glyph_h, color, "%s %4d", call.text.c_str(), call.number);
        } else {
            SDL_PrintTextSized(s, font, call.x, call.y, c.glyph_w, c.glyph_h, color, "%s", call.text.c_str());
        }
    }
}

SDL_Surface* surface_for(const PrintCase& c, int bits) {
    if (!c.paletted) return shared_surface(c.surface_w, c.surface_h, bits);
    static Surface paletted(640, 480, 8);
    static const bool made = [] {
        SDL_FreeSurface(paletted.s);
        paletted.s = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 8, 0, 0, 0, 0);
        return paletted.s != nullptr;
    }();
    (void)made;
    return paletted.s;
}

// The library's picture must equal the floor's, pixel for pixel.
bool same_picture(SDL_Surface* like, const PrintCase& c, const std::vector<Call>& calls,
                  const std::vector<size_t>& offsets) {
    const size_t bytes = static_cast<size_t>(like->pitch) * like->h;
    std::vector<Uint8> saved(static_cast<Uint8*>(like->pixels), static_cast<Uint8*>(like->pixels) + bytes);
    SDL_FillRect(like, nullptr, 0);
    print(like, c, calls, 0xFFFFFF);
    std::vector<Uint8> a(static_cast<Uint8*>(like->pixels), static_cast<Uint8*>(like->pixels) + bytes);
    SDL_FillRect(like, nullptr, 0);
    floor_store(like, offsets.data(), offsets.data() + offsets.size(), 0xFFFFFF);
    const bool same = std::memcmp(a.data(), like->pixels, bytes) == 0;
    std::memcpy(like->pixels, saved.data(), bytes);
    return same;
}

std::string with_bits(const std::string& name, int bits) { return name + "/" + std::to_string(bits); }

// A case, checked against its floor's picture; the pixels per call are
// those of one of its texts, on average.
void register_case(const std::string& name, int bits, const PrintCase& c, const std::string& vs) {
    benchmark::RegisterBenchmark(with_bits(name, bits).c_str(), [=](benchmark::State& state) {
        SDL_Surface* s = surface_for(c, bits);
        size_t pixels = 0;
        for (const auto& calls : c.texts) {
            const auto offsets = pixel_offsets(s, calls, c.glyph_w, c.glyph_h);
            if (!same_picture(s, c, calls, offsets)) return state.SkipWithError("picture differs from the floor's");
            pixels += offsets.size();
        }
        size_t turn = 0;
        const long allocations = allocations_made();
        for (auto _ : state) {
            print(s, c, c.texts[turn], 0x123456);
            turn = turn + 1 == c.texts.size() ? 0 : turn + 1;
            benchmark::ClobberMemory();
        }
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations_made() - allocations),
                                                      benchmark::Counter::kAvgIterations);
        state.counters["pixels"] = static_cast<double>(pixels) / static_cast<double>(c.texts.size());
        state.SetLabel(vs);
    });
}

// The floors of a case. The per-pixel floor stores its pixels one by one
// from a list of offsets in address order, row by row and left to right
// (for scaled text it fills horizontal runs instead); column_order stores
// the same offsets in the order a column-by-column walk finds them, which
// shows what the order alone costs; runs copies them as runs of adjacent
// pixels (RunCopyFloor). None of them is the least any method can do.
enum class FloorKind { per_pixel, column_order, runs };

void register_floor(const std::string& name, int bits, const PrintCase& c, FloorKind kind) {
    benchmark::RegisterBenchmark(with_bits(name, bits).c_str(), [=](benchmark::State& state) {
        SDL_Surface* s = surface_for(c, bits);
        std::vector<std::function<void()>> stores;  // one per text
        size_t pixels = 0;
        for (const auto& calls : c.texts) {
            auto offsets = pixel_offsets(s, calls, c.glyph_w, c.glyph_h);
            if (kind != FloorKind::column_order) std::sort(offsets.begin(), offsets.end());
            pixels += offsets.size();
            if (kind == FloorKind::runs) {
                auto floor = std::make_shared<RunCopyFloor>(s, offsets);
                stores.push_back([floor, s] { floor->store(s, 0x123456); });
            } else if (c.scaled()) {
                auto floor = std::make_shared<RunFloor>(s, offsets);
                stores.push_back([floor, s] { floor->store(s, 0x123456); });
            } else {
                auto floor = std::make_shared<FloorList>(s, offsets);
                stores.push_back([floor, s] { floor->store(s, 0x123456); });
            }
        }
        size_t turn = 0;
        for (auto _ : state) {
            stores[turn]();
            turn = turn + 1 == c.texts.size() ? 0 : turn + 1;
            benchmark::ClobberMemory();
        }
        state.counters["pixels"] = static_cast<double>(pixels) / static_cast<double>(c.texts.size());
    });
}

// The floors a case is compared with: "per-pixel,runs".
std::string floors_of(const std::string& name, int bits) {
    return with_bits("floor_" + name, bits) + "," + with_bits("floor_runs_" + name, bits);
}

// A case prepared and not, and its floors.
void register_print(const std::string& name, int bits, PrintCase c) {
    c.prepared = false;
    register_case(name, bits, c, floors_of(name, bits));
    c.prepared = true;
    register_case(name + "_prepared", bits, c, floors_of(name, bits));
    register_floor("floor_" + name, bits, c, FloorKind::per_pixel);
    if (!c.scaled()) register_floor("floor_" + name + "_column_order", bits, c, FloorKind::column_order);
    register_floor("floor_runs_" + name, bits, c, FloorKind::runs);
}

// A HUD: 100 calls of about ten characters, a fifth through "%s %4d".
PrintCase hud_case() {
    static const char* kWords[] = {"Score", "Lives", "Ammo", "Level", "Time", "Health", "Gold", "Keys", "Map", "Wave"};
    std::vector<Call> calls;
    for (int i = 0; i < 100; ++i) {
        const int x = (i % 4) * 160, y = (i / 4) * 19;
        if (i % 5 == 0) calls.push_back({x, y, kWords[i % 10], (i * 37) % 10000});
        else calls.push_back({x, y, std::string(kWords[i % 10]) + ": " + std::to_string(i * 13)});
    }
    return PrintCase{{calls}, g_font.width, g_font.height, 640, 480};
}

// A full screen of 80 x 30 characters of mixed text at 1920 x 1080, as one
// call (newlines between lines) or as one call per line.
PrintCase screen_case(bool per_line) {
    std::mt19937 rng(30);
    const std::string chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:;!?()-+*/=<>";
    std::vector<std::string> lines(30);
    for (std::string& line : lines)
        for (int i = 0; i < 80; ++i) line += chars[rng() % chars.size()];
    std::vector<Call> calls;
    if (per_line) {
        for (int i = 0; i < 30; ++i) calls.push_back({0, i * 24, lines[static_cast<size_t>(i)]});
    } else {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        calls.push_back({0, 0, all});
    }
    return PrintCase{{calls}, g_font.width, g_font.height, 1920, 1080};
}

// The message in 64 shuffled orders of its characters, one per call, so
// that branch prediction cannot learn one fixed text.
PrintCase shuffled_case() {
    std::mt19937 rng(64);
    std::vector<std::vector<Call>> texts;
    for (int i = 0; i < 64; ++i) {
        std::string text = kMessage;
        std::shuffle(text.begin(), text.end(), rng);
        texts.push_back({{0, 0, text}});
    }
    return PrintCase{texts, g_font.width, g_font.height, 640, 480};
}

// The levels that print a case of the demo's font with a row of their own
// in the drawing plan (another reader or writer than the level below),
// among those the processor runs; none when every level takes the same
// row, so that the case's level-free row stands for all of them.
std::vector<mxfont::SimdLevel> levels_of_their_own(bool prepared, bool scaled) {
    const mxfont::PrintCase c{prepared, mxfont::glyph_size_of(g_font.width, g_font.height), scaled, true};
    auto same_row = [&](int a, int b) {
        const mxfont::DrawingPlan& pa = mxfont::plan_for(c, static_cast<mxfont::SimdLevel>(a));
        const mxfont::DrawingPlan& pb = mxfont::plan_for(c, static_cast<mxfont::SimdLevel>(b));
        return pa.reader == pb.reader && pa.writer == pb.writer;
    };
    bool level_free = true;
    for (int i = 1; i < mxfont::kSimdLevels; ++i) level_free &= same_row(0, i);
    std::vector<mxfont::SimdLevel> levels;
    for (int i = 0; i < mxfont::kSimdLevels && !level_free; ++i)
        if (mxfont::processor_runs(static_cast<mxfont::SimdLevel>(i), nullptr) && (i == 0 || !same_row(i - 1, i)))
            levels.push_back(static_cast<mxfont::SimdLevel>(i));
    return levels;
}

// The message at each instruction-set level the processor runs, at the
// font's size on every pixel size and scaled twice, prepared and not: a
// level gets a row only where the drawing plan gives it another reader or
// writer than the level below (the rows of the level-free print_prepared,
// sized_2x_prepared cases stand for every level), each against the nearest
// level below with a row of its own: a level's forms earn their place only
// by a clear margin over the form it would fall back to.
void register_levels() {
    const char* why = nullptr;
    for (int i = 0; i < mxfont::kSimdLevels; ++i)
        if (!mxfont::processor_runs(static_cast<mxfont::SimdLevel>(i), &why))
            std::printf("bench: level %s not run: this processor has %s\n",
                        mxfont::simd_level_name(static_cast<mxfont::SimdLevel>(i)), why);
    struct Kind {
        std::string name;
        int bits, scale;
        bool prepared;
    };
    std::vector<Kind> kinds;
    for (bool prepared : {false, true}) {
        for (int bits : {8, 16, 24, 32}) kinds.push_back({prepared ? "print_prepared" : "print", bits, 1, prepared});
        kinds.push_back({prepared ? "sized_2x_prepared" : "sized_2x", 32, 2, prepared});
    }
    for (const Kind& k : kinds) {
        std::string vs;
        for (const mxfont::SimdLevel level : levels_of_their_own(k.prepared, k.scale != 1)) {
            const std::string name = with_bits(k.name + "_" + mxfont::simd_level_name(level), k.bits);
            PrintCase c = message_case(k.scale);
            c.prepared = k.prepared;
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                mxfont::use_simd_level(level);
                SDL_Surface* s = surface_for(c, k.bits);
                for (auto _ : state) {
                    print(s, c, c.texts[0], 0x123456);
                    benchmark::ClobberMemory();
                }
                mxfont::use_simd_level(mxfont::default_simd_level());
                state.counters["pixels"] = static_cast<double>(pixel_offsets(s, c.texts[0], c.glyph_w, c.glyph_h).size());
                state.SetLabel(vs);
            });
            vs = name;
        }
    }
}

// The message in a font whose glyphs are wider than a row mask holds: the
// demo's font with every column twice, prepared and not.
void register_wide() {
    static SDL_Font wide[2];
    for (int prepared = 0; prepared < 2; ++prepared) {
        SDL_Font& f = wide[prepared];
        SDL_zero(&f);
        SDL_init_font(&f, 2 * g_font.width, g_font.height, g_font.blank);
        for (int c = 0; c < 128; ++c)
            for (int x = 0; x < f.width; ++x)
                for (int y = 0; y < f.height; ++y) f.glyphs[c][x][y] = g_font.glyphs[c][x / 2][y];
        if (prepared) SDL_prepare_font(&f);
        const std::string name = prepared ? "print_wide_prepared/32" : "print_wide/32";
        benchmark::RegisterBenchmark(name.c_str(), [&f, prepared](benchmark::State& state) {
            SDL_Surface* s = shared_surface(1920, 1080, 32);
            for (auto _ : state) {
                SDL_PrintText(s, &f, 0, 0, 0x123456, "%s", kMessage);
                benchmark::ClobberMemory();
            }
            Surface fresh(1920, 1080, 32);  // cleared: its drawn pixels are the print's
            SDL_PrintText(fresh.s, &f, 0, 0, 0x123456, "%s", kMessage);
            size_t pixels = 0;
            for (int y = 0; y < fresh.s->h; ++y)
                for (int x = 0; x < fresh.s->w; ++x)
                    pixels += static_cast<const Uint32*>(fresh.s->pixels)[y * fresh.s->pitch / 4 + x] != 0;
            state.counters["pixels"] = static_cast<double>(pixels);
            if (prepared) state.SetLabel("print_wide/32");
        });
    }
}

// The message on a colour-keyed RLE surface, which needs locking: each
// pixel locked on its own (what a caller gets by default), and with one
// lock held around the call, against a plain surface. On the SDL 1.2
// compatibility layer such a surface needs no locking, and the three match.
void register_locked() {
    auto rle = [] {
        static Surface s(640, 480, 32), target(640, 480, 32);
        static const bool encoded = [] {
            SDL_SetColorKey(s.s, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
            return SDL_BlitSurface(s.s, nullptr, target.s, nullptr) == 0;
        }();
        (void)encoded;
        return s.s;
    };
    benchmark::RegisterBenchmark("rle_each_pixel_locked/32", [=](benchmark::State& state) {
        SDL_Surface* s = rle();
        for (auto _ : state) SDL_PrintText(s, &g_font, 0, 0, 0x123456, "%s", kMessage);
        state.SetLabel("print/32");
    });
    benchmark::RegisterBenchmark("rle_locked_once/32", [=](benchmark::State& state) {
        SDL_Surface* s = rle();
        for (auto _ : state) {
            SDL_LockSurface(s);
            SDL_PrintText(s, &g_font, 0, 0, 0x123456, "%s", kMessage);
            SDL_UnlockSurface(s);
        }
        state.SetLabel("print/32");
    });
}

// The per-pixel floor's stores after one read of every cell the message's
// glyphs hold: what reading the font on every call adds to that floor.
void register_cells_and_floor() {
    benchmark::RegisterBenchmark("cells_and_floor/32", [](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, 480, 32);
        const FloorList floor(s, pixel_offsets(s, std::string(kMessage), g_font.width, g_font.height));
        const std::vector<int32_t**> glyphs = glyphs_of(kMessage);
        for (auto _ : state) {
            benchmark::DoNotOptimize(read_cells(glyphs));
            floor.store(s, 0x123456);
            benchmark::ClobberMemory();
        }
        state.counters["pixels"] = static_cast<double>(floor.size());
        state.SetLabel("floor_print/32");
    });
}

// A prepared print of an empty text: what every call pays before its
// first glyph (the argument checks, the formatting, the surface's checks
// and its layout's offsets found and held), against the message's print
// and its floor. A HUD of 100 short calls pays it 100 times.
void register_call_cost() {
    benchmark::RegisterBenchmark("print_prepared_empty/32", [](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, 480, 32);
        for (auto _ : state) {
            SDL_PrintText(s, &g_prepared, 0, 0, 0x123456, "%s", "");
            benchmark::ClobberMemory();
        }
        state.SetLabel("print_prepared/32,floor_runs_print/32");
    });
}

// The layout by the face's metrics, side by side with SDL_PrintText's
// layout of the same calls. g_metrics is the demo's font, prepared,
// carrying metrics that place its glyphs where SDL_PrintText does: each
// advances by its rightmost drawn column, from cell column 0 at the pen,
// cells on the line's top, lines as far apart as the deepest drawn row
// (only a space moves by its own advance, that of 's', where SDL_PrintText
// moves it by the last glyph's): the same glyphs and pixels. g_prepared,
// which carries none, works its metrics out on every call. The pixels are
// those the call stores, counted on a cleared surface.
SDL_Font g_metrics;
SDL_Font g_metrics_unprepared;  // the same, not prepared

SDL_FontMetrics cell_layout_metrics(const SDL_Font& f) {
    SDL_FontMetrics m{};
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < f.width; ++x)
            for (int y = 0; y < f.height; ++y)
                if (f.glyphs[c][x][y] != f.blank) {
                    m.glyphs[c].advance = x;
                    m.line_skip = std::max(m.line_skip, y);
                }
    m.glyphs[' '].advance = m.glyphs['s'].advance;
    return m;
}

void print_layout(SDL_Surface* s, SDL_Font* font, const std::vector<Call>& calls, const SDL_TextStyle& style,
                  Uint32 color) {
    for (const Call& call : calls) {
        if (call.number >= 0)
            SDL_PrintLayout(s, font, call.x, call.y, color, &style, "%s %4d", call.text.c_str(), call.number);
        else
            SDL_PrintLayoutString(s, font, call.x, call.y, color, &style, call.text.c_str());
    }
}

size_t pixels_stored(SDL_Surface* s, const std::function<void()>& draw) {
    const size_t bytes = static_cast<size_t>(s->pitch) * s->h;
    std::vector<Uint8> saved(static_cast<Uint8*>(s->pixels), static_cast<Uint8*>(s->pixels) + bytes);
    SDL_FillRect(s, nullptr, 0);
    draw();
    size_t count = 0;
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * bpp;
            count += std::any_of(p, p + bpp, [](Uint8 b) { return b != 0; });
        }
    std::memcpy(s->pixels, saved.data(), bytes);
    return count;
}

void register_layout(const std::string& name, int bits, const PrintCase& c, const SDL_TextStyle& style, SDL_Font* font,
                     const std::string& vs) {
    benchmark::RegisterBenchmark(with_bits(name, bits).c_str(), [=](benchmark::State& state) {
        SDL_Surface* s = surface_for(c, bits);
        size_t pixels = 0;
        for (const auto& calls : c.texts)
            pixels += pixels_stored(s, [&] { print_layout(s, font, calls, style, 0xFFFFFF); });
        size_t turn = 0;
        for (auto _ : state) {
            print_layout(s, font, c.texts[turn], style, 0x123456);
            turn = turn + 1 == c.texts.size() ? 0 : turn + 1;
            benchmark::ClobberMemory();
        }
        state.counters["pixels"] = static_cast<double>(pixels) / static_cast<double>(c.texts.size());
        state.SetLabel(vs);
    });
}

SDL_TextStyle layout_style(int flags = 0, int width = 0, int align = SDL_ALIGN_LEFT) {
    SDL_TextStyle style{};
    style.flags = flags, style.width = width, style.align = align;
    return style;
}

void register_text_layouts() {
    const SDL_TextStyle plain = layout_style();
    for (int bits : {8, 16, 24, 32})
        register_layout("layout_prepared", bits, message_case(), plain, &g_metrics, with_bits("print_prepared", bits));
    register_layout("layout", 32, message_case(), plain, &g_metrics_unprepared, "print/32");
    register_layout("layout_worked_out_prepared", 32, message_case(), plain, &g_prepared, "layout_prepared/32");
    register_layout("layout_worked_out", 32, message_case(), plain, &g_font, "layout/32");
    register_layout("layout_shuffled_prepared", 32, shuffled_case(), plain, &g_metrics, "print_shuffled_prepared/32");
    register_layout("layout_hud_prepared", 32, hud_case(), plain, &g_metrics, "hud_prepared/32");
    register_layout("layout_screen_1_call_prepared", 32, screen_case(false), plain, &g_metrics,
                    "screen_1_call_prepared/32");
    PrintCase sized = message_case(2);
    SDL_TextStyle twice = plain;
    twice.glyph_w = sized.glyph_w, twice.glyph_h = sized.glyph_h;
    register_layout("layout_sized_2x_prepared", 32, sized, twice, &g_metrics, "sized_2x_prepared/32");
    // Alignment and wrapping, against the same text laid out left.
    register_layout("layout_centred_prepared", 32, message_case(), layout_style(0, 640, SDL_ALIGN_CENTER), &g_metrics,
                    "layout_prepared/32");
    register_layout("layout_right_prepared", 32, message_case(), layout_style(0, 640, SDL_ALIGN_RIGHT), &g_metrics,
                    "layout_prepared/32");
    // The screen's 30 lines as one paragraph, wrapped to 1920 pixels,
    // against the same paragraph unwrapped on a surface as wide as it.
    PrintCase paragraph = screen_case(false);
    for (char& ch : paragraph.texts[0][0].text)
        if (ch == '\n') ch = ' ';
    register_layout("layout_wrapped_prepared", 32, paragraph, layout_style(SDL_TEXT_WRAP, 1920), &g_metrics,
                    "layout_screen_1_call_prepared/32");
    register_layout("layout_wrapped_centred_prepared", 32, paragraph,
                    layout_style(SDL_TEXT_WRAP, 1920, SDL_ALIGN_CENTER), &g_metrics, "layout_wrapped_prepared/32");
}

// SDL_gfx's font format: one bit per pixel, rows of whole bytes, 256 glyphs.
std::vector<unsigned char> gfx_font_from(const SDL_Font& f) {
    const int row_bytes = (f.width + 7) / 8;
    std::vector<unsigned char> data(static_cast<size_t>(256) * f.height * row_bytes);
    for (int c = 0; c < 128; ++c)
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (f.glyphs[c][x][y] != f.blank)
                    data[(static_cast<size_t>(c) * f.height + y) * row_bytes + x / 8] |= 0x80 >> (x % 8);
    return data;
}

void register_peers() {
    static std::vector<unsigned char> gfx_font = gfx_font_from(g_font);
    struct Gfx { const char* name; const void* data; int w, h; };
    for (Gfx g : {Gfx{"sdl_gfx_8x8/32", nullptr, 8, 8}, Gfx{"sdl_gfx_20x25/32", gfx_font.data(), 20, 25}})
        benchmark::RegisterBenchmark(g.name, [g](benchmark::State& state) {
            SDL_Surface* s = shared_surface(640, 480, 32);
            gfxPrimitivesSetFont(g.data, static_cast<Uint32>(g.w), static_cast<Uint32>(g.h));
            for (auto _ : state) {
                for (int i = 0; i < 3; ++i) stringRGBA(s, 0, static_cast<Sint16>(i * g.h), kLines[i], 0x12, 0x34, 0x56, 255);
                benchmark::ClobberMemory();
            }
            state.SetLabel("print/32");
        });

    // SDL_ttf: each line rendered and blitted, or blitted from lines
    // rendered once beforehand.
    for (bool cached : {false, true})
        benchmark::RegisterBenchmark(cached ? "sdl_ttf_blit_cached/32" : "sdl_ttf_render_blit/32",
                                     [cached](benchmark::State& state) {
            SDL_Surface* s = shared_surface(640, 480, 32);
            TTF_Font* font = TTF_OpenFont(MXFONT_LIBERATION, 20);
            if (font == nullptr) return state.SkipWithError("no Liberation Sans");
            const SDL_Color color{0x12, 0x34, 0x56, 0};
            SDL_Surface* lines[3];
            for (int i = 0; i < 3; ++i) lines[i] = cached ? TTF_RenderText_Solid(font, kLines[i], color) : nullptr;
            for (auto _ : state) {
                for (int i = 0; i < 3; ++i) {
                    SDL_Surface* line = cached ? lines[i] : TTF_RenderText_Solid(font, kLines[i], color);
                    SDL_Rect at{0, static_cast<Sint16>(i * TTF_FontLineSkip(font)), 0, 0};
                    SDL_BlitSurface(line, nullptr, s, &at);
                    if (!cached) SDL_FreeSurface(line);
                }
            }
            for (SDL_Surface* l : lines) SDL_FreeSurface(l);
            TTF_CloseFont(font);
            state.SetLabel("print_prepared/32");
        });
}

// SDL_ttf's form for a HUD that a game redraws each frame: every call's
// text rendered once beforehand, then blitted.
void register_ttf_hud() {
    benchmark::RegisterBenchmark("sdl_ttf_blit_cached_hud/32", [](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, 480, 32);
        TTF_Font* font = TTF_OpenFont(MXFONT_LIBERATION, 20);
        if (font == nullptr) return state.SkipWithError("no Liberation Sans");
        const SDL_Color color{0x12, 0x34, 0x56, 0};
        std::vector<std::pair<SDL_Surface*, SDL_Rect>> lines;
        const PrintCase hud = hud_case();
        for (const Call& call : hud.texts[0])
            lines.emplace_back(TTF_RenderText_Solid(font, formatted(call).c_str(), color),
                               SDL_Rect{static_cast<Sint16>(call.x), static_cast<Sint16>(call.y), 0, 0});
        for (auto _ : state)
            for (auto& [line, at] : lines) {
                SDL_Rect where = at;
                SDL_BlitSurface(line, nullptr, s, &where);
            }
        for (auto& line : lines) SDL_FreeSurface(line.first);
        TTF_CloseFont(font);
        state.SetLabel("hud_prepared/32");
    });
}

// Text on a surface of its own against SDL_ttf's, in the same face (the
// demo's font is Liberation Sans converted at 20 px): one line made and
// freed; 64 texts of as many widths, so as many pitches, made and freed in
// turn (how SDL_ttf programs use it, and more surface layouts than a
// prepared font keeps offsets for); and the message's lines made, blitted
// onto the screen and freed.
std::vector<std::string> texts_of_many_widths() {
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) texts.push_back("Score " + std::to_string(1000 + 37 * i) + std::string(i % 7, 'i'));
    return texts;
}

void register_own_surfaces() {
    const SDL_Color color{0x12, 0x34, 0x56, 0};
    struct Kind {
        const char* name;
        const char* ttf_name;
        SDL_Surface* (*ours)(SDL_Font*, const SDL_TextStyle*, SDL_Color, const char*);
        SDL_Surface* (*theirs)(TTF_Font*, const char*, SDL_Color);
    };
    for (Kind k : {Kind{"render_solid/8", "sdl_ttf_render_solid/8", SDL_RenderLayoutSolid, TTF_RenderText_Solid},
                   Kind{"render_blended/32", "sdl_ttf_render_blended/32", SDL_RenderLayoutBlended,
                        TTF_RenderText_Blended}}) {
        benchmark::RegisterBenchmark(k.name, [k, color](benchmark::State& state) {
            for (auto _ : state) SDL_FreeSurface(k.ours(&g_prepared, nullptr, color, kLines[0]));
            state.SetLabel(k.ttf_name);
        });
        benchmark::RegisterBenchmark(k.ttf_name, [k, color](benchmark::State& state) {
            TTF_Font* font = TTF_OpenFont(MXFONT_LIBERATION, 20);
            if (font == nullptr) return state.SkipWithError("no Liberation Sans");
            for (auto _ : state) SDL_FreeSurface(k.theirs(font, kLines[0], color));
            TTF_CloseFont(font);
        });
    }
    static const std::vector<std::string> texts = texts_of_many_widths();
    benchmark::RegisterBenchmark("render_solid_64_widths/8", [color](benchmark::State& state) {
        for (auto _ : state)
            for (const std::string& t : texts) SDL_FreeSurface(SDL_RenderLayoutSolid(&g_prepared, nullptr, color, t.c_str()));
        state.SetLabel("sdl_ttf_render_solid_64_widths/8");
    });
    benchmark::RegisterBenchmark("sdl_ttf_render_solid_64_widths/8", [color](benchmark::State& state) {
        TTF_Font* font = TTF_OpenFont(MXFONT_LIBERATION, 20);
        if (font == nullptr) return state.SkipWithError("no Liberation Sans");
        for (auto _ : state)
            for (const std::string& t : texts) SDL_FreeSurface(TTF_RenderText_Solid(font, t.c_str(), color));
        TTF_CloseFont(font);
    });
    benchmark::RegisterBenchmark("render_solid_blit/32", [color](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, 480, 32);
        SDL_FontMetrics metrics;
        SDL_get_font_metrics(&g_prepared, &metrics);
        for (auto _ : state)
            for (int i = 0; i < 3; ++i) {
                SDL_Surface* line = SDL_RenderLayoutSolid(&g_prepared, nullptr, color, kLines[i]);
                SDL_Rect at{0, static_cast<Sint16>(i * metrics.line_skip), 0, 0};
                SDL_BlitSurface(line, nullptr, s, &at);
                SDL_FreeSurface(line);
            }
        state.SetLabel("sdl_ttf_render_blit/32");
    });
}

// What preparing a font costs, against printing the message unprepared.
void register_prepare() {
    benchmark::RegisterBenchmark("prepare_font", [](benchmark::State& state) {
        SDL_Font font;
        SDL_zero(&font);
        SDL_read_font(&font, MXFONT_ARIAL);
        for (auto _ : state) SDL_prepare_font(&font);
        SDL_free_font(&font);
        state.SetLabel("print/32");
    });
}

void register_reads(const std::string& big_path) {
    for (std::string path : {std::string(MXFONT_ARIAL), big_path}) {
        const std::string tag = path == big_path ? "250x250" : "arial";
        benchmark::RegisterBenchmark(("read_font_" + tag).c_str(), [path, tag](benchmark::State& state) {
            SDL_Font f;
            SDL_zero(&f);
            for (auto _ : state) benchmark::DoNotOptimize(SDL_read_font(&f, path.c_str()));
            SDL_free_font(&f);
            state.SetLabel("read_raw_" + tag);
        });
        benchmark::RegisterBenchmark(("read_raw_" + tag).c_str(), [path](benchmark::State& state) {
            for (auto _ : state) {
                std::ifstream in(path, std::ios::binary);
                in.seekg(0, std::ios::end);
                std::vector<char> bytes(static_cast<size_t>(in.tellg()));
                in.seekg(0);
                in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                benchmark::DoNotOptimize(bytes.data());
            }
        });
    }
}

// A frame as a game draws it: the whole 640 x 480 screen filled, then the
// message printed (prepared and not), against the fill and the floor's
// stores of the same pixels.
void register_frame() {
    const std::vector<size_t> message = pixel_offsets(shared_surface(640, 480, 32), std::string(kMessage),
                                                      g_font.width, g_font.height);
    for (SDL_Font* font : {&g_prepared, &g_font}) {
        benchmark::RegisterBenchmark(font == &g_prepared ? "frame_prepared/32" : "frame/32",
                                     [font](benchmark::State& state) {
                                         SDL_Surface* s = shared_surface(640, 480, 32);
                                         for (auto _ : state) {
                                             SDL_FillRect(s, nullptr, 0);
                                             SDL_PrintText(s, font, 0, 0, 0x123456, "%s", kMessage);
                                             benchmark::ClobberMemory();
                                         }
                                         state.SetLabel("fill_and_floor/32");
                                     });
    }
    benchmark::RegisterBenchmark("fill_and_floor/32", [message](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, 480, 32);
        const FloorList floor(s, message);
        for (auto _ : state) {
            SDL_FillRect(s, nullptr, 0);
            floor.store(s, 0x123456);
            benchmark::ClobberMemory();
        }
    });
    benchmark::RegisterBenchmark("demo_frame/32", [](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, 480, 32);
        for (auto _ : state) {
            SDL_Rect all{0, 0, 640, 480};
            SDL_FillRect(s, &all, 0);
            const Uint8 b = static_cast<Uint8>(std::rand() % 255), g = static_cast<Uint8>(std::rand() % 255),
                        r = static_cast<Uint8>(std::rand() % 255);
            SDL_PrintText(s, &g_font, 0, 0, SDL_MapRGB(s->format, r, g, b), "%s", kMessage);
            benchmark::ClobberMemory();
        }
        state.SetLabel("fill_only/32");
    });
    benchmark::RegisterBenchmark("fill_only/32", [](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, 480, 32);
        for (auto _ : state) {
            SDL_Rect all{0, 0, 640, 480};
            SDL_FillRect(s, &all, 0);
            benchmark::ClobberMemory();
        }
    });
}

// A copy of the demo's font whose glyphs beyond 127 repeat its letters
// and digits: Cyrillic U+0410 on and CJK U+4E00 on hold the glyphs of '0'
// to 'z', so that a line of either draws the very glyphs and pixels of an
// ASCII line.
SDL_Font g_scripts;
constexpr uint32_t kCyrillic = 0x410, kCjk = 0x4E00;

void make_scripts_font(bool prepare) {
    SDL_zero(&g_scripts);
    SDL_read_font(&g_scripts, MXFONT_ARIAL);
    std::vector<uint32_t> codes;
    std::vector<unsigned char> bits, one((static_cast<size_t>(g_scripts.width) + 7) / 8 * g_scripts.height);
    std::vector<SDL_GlyphMetrics> metrics;
    for (uint32_t base : {kCyrillic, kCjk})
        for (int c = '0'; c <= 'z'; ++c) {
            SDL_GlyphMetrics m;
            SDL_get_font_char(&g_scripts, static_cast<uint32_t>(c), one.data(), &m);
            codes.push_back(base + static_cast<uint32_t>(c - '0'));
            bits.insert(bits.end(), one.begin(), one.end());
            metrics.push_back(m);
        }
    SDL_set_font_chars(&g_scripts, codes.size(), codes.data(), bits.data(), metrics.data());
    if (prepare) SDL_prepare_font(&g_scripts);
}

// The text with each of '0' to 'z' as the character at base and on, in UTF-8.
std::string in_script(const std::string& ascii, uint32_t base) {
    std::string out;
    for (char ch : ascii) {
        if (ch < '0' || ch > 'z') {
            out += ch;
            continue;
        }
        const uint32_t c = base + static_cast<uint32_t>(ch - '0');
        if (c < 0x800) out += static_cast<char>(0xC0 | c >> 6), out += static_cast<char>(0x80 | (c & 0x3F));
        else out += static_cast<char>(0xE0 | c >> 12), out += static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                 out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// A print of one UTF-8 text with the scripts font, prepared or not, at a
// level (or the default), counting heap allocations per call once the
// first print has made what the font keeps.
void register_script_line(const std::string& name, const std::string& text, bool prepared, int level,
                          const std::string& vs) {
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        if (level >= 0) mxfont::use_simd_level(static_cast<mxfont::SimdLevel>(level));
        make_scripts_font(prepared);  // in this level's forms
        SDL_Surface* s = shared_surface(640, 480, 32);
        SDL_PrintStringUTF8(s, &g_scripts, 0, 0, 0x123456, text.c_str());
        const long allocations = allocations_made();
        for (auto _ : state) {
            SDL_PrintStringUTF8(s, &g_scripts, 0, 0, 0x123456, text.c_str());
            benchmark::ClobberMemory();
        }
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations_made() - allocations),
                                                      benchmark::Counter::kAvgIterations);
        SDL_free_font(&g_scripts);
        if (level >= 0) mxfont::use_simd_level(mxfont::default_simd_level());
        state.SetLabel(vs);
    });
}

// UTF-8 printing: ASCII against the 7-bit print of the same text, and
// Cyrillic and CJK lines against ASCII lines of the same glyphs and pixels
// (the 7-bit print of the same font); prepared and not, at the default
// level and at each level with rows of its own in the drawing plan.
void register_utf8() {
    for (bool prepared : {true, false}) {
        const std::string tag = prepared ? "_prepared" : "";
        SDL_Font* font = prepared ? &g_prepared : &g_font;
        benchmark::RegisterBenchmark(("utf8_ascii" + tag + "/32").c_str(), [font, tag](benchmark::State& state) {
            SDL_Surface* s = shared_surface(640, 480, 32);
            for (auto _ : state) {
                SDL_PrintUTF8(s, font, 0, 0, 0x123456, "%s", kMessage);
                benchmark::ClobberMemory();
            }
            state.SetLabel("print" + tag + "/32");
        });
        std::vector<int> levels = {-1};  // the default level, then those with rows of their own
        for (const mxfont::SimdLevel level : levels_of_their_own(prepared, false)) levels.push_back(static_cast<int>(level));
        for (const int level : levels) {
            const std::string at =
                tag + (level >= 0 ? std::string("_") + mxfont::simd_level_name(static_cast<mxfont::SimdLevel>(level)) : "") +
                "/32";
            for (auto [name, base] : {std::pair<const char*, uint32_t>{"utf8_cyrillic", kCyrillic}, {"utf8_cjk", kCjk}})
                register_script_line(name + at, in_script(kMessage, base), prepared, level, "utf8_ascii_line" + at);
            register_script_line("utf8_ascii_line" + at, kMessage, prepared, level, "");
        }
    }
}

// Bytes a font's glyphs take: the cells, and the glyphs beyond 127.
size_t font_bytes(const SDL_Font& f) {
    size_t bytes = sizeof f + 128 * (static_cast<size_t>(f.width) * sizeof(int32_t*) +
                                     static_cast<size_t>(f.width) * f.height * sizeof(int32_t));
    if (f.metrics != nullptr) bytes += sizeof *f.metrics;
    if (f.chars != nullptr)
        bytes += sizeof *f.chars + f.chars->bits.capacity() + f.chars->runs.capacity() * sizeof f.chars->runs[0] +
                 f.chars->metrics.capacity() * sizeof f.chars->metrics[0];
    return bytes;
}

size_t prepared_bytes(const SDL_PreparedFont* p);
std::pair<int, size_t> kept_layouts(const SDL_PreparedFont* p);

// GNU Unifont's whole plane: reading it, preparing it, and a line of CJK
// text in it; the counters give the bytes the font and its prepared form
// hold, and the offsets kept for the line's one layout.
void register_unifont() {
    benchmark::RegisterBenchmark("read_font_unifont", [](benchmark::State& state) {
        SDL_Font f;
        SDL_zero(&f);
        for (auto _ : state) benchmark::DoNotOptimize(SDL_read_font(&f, MXFONT_UNIFONT_MXF));
        state.counters["font_bytes"] = static_cast<double>(font_bytes(f));
        state.counters["chars"] = static_cast<double>(SDL_font_char_count(&f));
        SDL_free_font(&f);
    });
    benchmark::RegisterBenchmark("prepare_font_unifont", [](benchmark::State& state) {
        SDL_Font f;
        SDL_zero(&f);
        SDL_read_font(&f, MXFONT_UNIFONT_MXF);
        for (auto _ : state) SDL_prepare_font(&f);
        state.counters["prepared_bytes"] = static_cast<double>(prepared_bytes(f.prepared));
        state.counters["font_bytes"] = static_cast<double>(font_bytes(f));
        SDL_free_font(&f);
    });
    benchmark::RegisterBenchmark("utf8_unifont_cjk_prepared/32", [](benchmark::State& state) {
        SDL_Font f;
        SDL_zero(&f);
        SDL_read_font(&f, MXFONT_UNIFONT_MXF);
        SDL_prepare_font(&f);
        SDL_Surface* s = shared_surface(640, 480, 32);
        const char* text = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB1\x89\xE5\xAD\x97 \xE6\xB5\x8B\xE8\xAF\x95 "
                           "\xD0\x96\xD1\x83\xD0\xBA caf\xC3\xA9";
        for (auto _ : state) {
            SDL_PrintStringUTF8(s, &f, 0, 0, 0x123456, text);
            benchmark::ClobberMemory();
        }
        state.counters["prepared_bytes"] = static_cast<double>(prepared_bytes(f.prepared));
        state.counters["layout_bytes"] = static_cast<double>(kept_layouts(f.prepared).second);
        SDL_free_font(&f);
        state.SetLabel("utf8_unifont_ascii_prepared/32");
    });
    benchmark::RegisterBenchmark("utf8_unifont_ascii_prepared/32", [](benchmark::State& state) {
        SDL_Font f;
        SDL_zero(&f);
        SDL_read_font(&f, MXFONT_UNIFONT_MXF);
        SDL_prepare_font(&f);
        SDL_Surface* s = shared_surface(640, 480, 32);
        for (auto _ : state) {
            SDL_PrintStringUTF8(s, &f, 0, 0, 0x123456, "Ascii text of twenty");
            benchmark::ClobberMemory();
        }
        SDL_free_font(&f);
    });
}

// Bytes a prepared form holds: its record, its masks and runs, the slots
// and drawn glyphs beyond 127 (not the offsets it keeps per surface
// layout).
size_t prepared_bytes(const SDL_PreparedFont* p) {
    if (p == nullptr) return 0;
    size_t bytes = sizeof *p + p->columns.capacity() * sizeof(uint64_t) + p->rows.capacity() * sizeof(uint32_t) +
                   p->rects.capacity() * sizeof(mxfont::CellRect) + p->runs.capacity() * sizeof(mxfont::ColumnRun);
    bytes += p->char_count * sizeof p->chars[0];
    for (size_t i = 0; i < p->char_count; ++i)
        if (const mxfont::CharInk* c = p->chars[i].load()) bytes += sizeof *c + c->columns.capacity() * sizeof(uint64_t);
    return bytes;
}

// The layouts a prepared form keeps offsets for, and their bytes.
std::pair<int, size_t> kept_layouts(const SDL_PreparedFont* p) {
    std::pair<int, size_t> kept{0, 0};
    if (p == nullptr) return kept;
    for (const auto& slot : p->layouts.sets.slots)
        if (const mxfont::PixelOffsets* offsets = slot.kept.load()) ++kept.first, kept.second += offsets->bytes();
    return kept;
}

// 16 surfaces of 16 layouts (pitches), or of one layout, that the message
// fits on.
std::vector<SDL_Surface*> sixteen_surfaces(bool layouts) {
    static std::vector<std::unique_ptr<Surface>> one_layout;
    std::vector<SDL_Surface*> surfaces;
    for (int i = 0; i < 16; ++i) {
        if (layouts) {
            surfaces.push_back(shared_surface(400 + 8 * i, 80, 32));
            continue;
        }
        if (one_layout.size() < 16) one_layout.push_back(std::make_unique<Surface>(400, 80, 32));
        surfaces.push_back(one_layout[static_cast<size_t>(i)]->s);
    }
    return surfaces;
}

// The message prepared, on 16 surfaces in turn, of 16 layouts or of one:
// the first print on each is made before the timing. The surfaces of one
// layout take as much of the caches, so that the two differ only in the
// layouts.
void register_layouts() {
    for (bool layouts : {true, false})
        benchmark::RegisterBenchmark(layouts ? "print_prepared_16_layouts/32" : "print_prepared_16_surfaces/32",
                                     [layouts](benchmark::State& state) {
            const std::vector<SDL_Surface*> surfaces = sixteen_surfaces(layouts);
            PrintCase c = message_case();
            c.prepared = true;
            for (SDL_Surface* s : surfaces) print(s, c, c.texts[0], 0x123456);
            size_t turn = 0;
            const long allocations = allocations_made();
            for (auto _ : state) {
                print(surfaces[turn], c, c.texts[0], 0x123456);
                turn = (turn + 1) % surfaces.size();
                benchmark::ClobberMemory();
            }
            state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations_made() - allocations),
                                                          benchmark::Counter::kAvgIterations);
            state.counters["pixels"] = static_cast<double>(pixel_offsets(surfaces[0], c.texts[0], c.glyph_w, c.glyph_h).size());
            state.SetLabel(layouts ? "print_prepared_16_surfaces/32,print_prepared/32" : "print_prepared/32");
        });
}

std::string processor_model() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0 || line.rfind("Processor", 0) == 0 || line.rfind("processor :", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

// What the table's figures are of: the processor, the drawing level, how
// prints mark what they hold, and the memory of the prepared forms and of
// the offsets kept per layout.
void print_setting(const std::string& big_path) {
    SDL_Font big;
    SDL_zero(&big);
    SDL_read_font(&big, big_path.c_str());
    SDL_prepare_font(&big);
    SDL_Font font;  // the demo's, printed on 16 layouts
    SDL_zero(&font);
    SDL_read_font(&font, MXFONT_ARIAL);
    SDL_prepare_font(&font);
    for (SDL_Surface* s : sixteen_surfaces(true)) SDL_PrintText(s, &font, 0, 0, 1, "%s", kMessage);
    const auto [layouts, bytes] = kept_layouts(font.prepared);
    std::printf("processor: %s; drawing level %s (MXFONT_SIMD caps it); prints mark what they hold with %s\n",
                processor_model().c_str(), mxfont::simd_level_name(mxfont::simd_level()),
                mxfont::hold_marks.load() == mxfont::HoldMarks::barrier ? "plain stores (membarrier)" : "fences");
    // The drawing plan's rows for the message on a surface written directly.
    const mxfont::GlyphSize size = mxfont::glyph_size_of(g_font.width, g_font.height);
    std::printf("drawing plan for the message (reader, writer, row kept by):");
    for (bool prepared : {false, true})
        for (bool scaled : {false, true}) {
            const mxfont::DrawingPlan& p = mxfont::plan_for(mxfont::PrintCase{prepared, size, scaled, true});
            std::printf("%s %s%s: %s, %s, %s", prepared || scaled ? ";" : "", prepared ? "prepared" : "unprepared",
                        scaled ? " scaled" : "", p.reader->name, mxfont::writer_name(p.writer), p.justified_by);
        }
    std::printf("\n");
    std::printf("prepared form: %zu bytes for the demo's %dx%d font, %zu bytes for a 250x250 font; "
                "offsets per surface layout: %zu bytes for the demo's font (%d layouts kept, %zu bytes)\n",
                prepared_bytes(font.prepared), g_font.width, g_font.height, prepared_bytes(big.prepared),
                layouts > 0 ? bytes / static_cast<size_t>(layouts) : 0, layouts, bytes);
    SDL_free_font(&big);
    SDL_free_font(&font);
}

// The targets the table is read against: each a case's
// ratio to a floor or to another case, and cases that must not allocate.
void add_targets(TableReporter& reporter) {
    // A prepared print takes the same row at every level (the drawing
    // plan), so one case stands for all of them.
    for (int bits : {8, 16, 24, 32}) {
        const std::string floor = "floor_runs_print/" + std::to_string(bits);
        reporter.add_target({"prepared message: at most 1.5 x the run-copying floor", "print_prepared/" + std::to_string(bits), floor, 1.5});
    }
    for (const char* name : {"hud", "screen_1_call", "screen_30_calls"})
        reporter.add_target({"HUD and screens: at most 1.8 x the run-copying floor", std::string(name) + "_prepared/32",
                             std::string("floor_runs_") + name + "/32", 1.8});
    for (const char* name : {"sized_2x", "sized_4x", "sized_64x80"})
        reporter.add_target({"scaled: at most 2 x the run-copying floor for scaled text", std::string(name) + "_prepared/32",
                             std::string("floor_runs_") + name + "/32", 2.0});
    reporter.add_target({"every layout within 1.2 x the first (the same caches taken)", "print_prepared_16_layouts/32",
                         "print_prepared_16_surfaces/32", 1.2});
    // Lines of glyphs beyond 127, prepared, against ASCII lines of the same
    // glyphs and pixels (a prepared print takes the same row at every level).
    for (const char* script : {"utf8_cyrillic", "utf8_cjk"}) {
        const std::string name = std::string(script) + "_prepared/32";
        reporter.add_target({"a Cyrillic or CJK line: at most 1.3 x an ASCII line, prepared", name,
                             "utf8_ascii_line_prepared/32", 1.3});
        reporter.add_target({"no heap allocation in a prepared print once its layout is seen", name, "", 0});
    }
    for (const char* name : {"print_prepared/8", "print_prepared/16", "print_prepared/24", "print_prepared/32",
                             "hud_prepared/32", "screen_1_call_prepared/32", "screen_30_calls_prepared/32",
                             "print_prepared_16_layouts/32", "sized_2x_prepared/32", "sized_4x_prepared/32",
                             "sized_64x80_prepared/32"})
        reporter.add_target({"no heap allocation in a prepared print once its layout is seen", name, "", 0});
}

}  // namespace

int main(int argc, char** argv) {
    SDL_zero(&g_font);
    if (!SDL_read_font(&g_font, MXFONT_ARIAL)) {
        std::fprintf(stderr, "bench: cannot read %s\n", MXFONT_ARIAL);
        return 1;
    }
    TTF_Init();
    for (int i = 0; i < 10; ++i) g_long_text += std::string(kMessage) + "\n";
    // One file per run: two runs at once must not remove each other's.
    const std::string big_path = "/tmp/mxfont-bench-250x250-" + std::to_string(getpid()) + ".mxf";
    {
        SDL_Font big;
        SDL_zero(&big);
        SDL_init_font(&big, 250, 250, 1);
        SDL_write_font(&big, big_path.c_str());
        SDL_free_font(&big);
    }

    SDL_zero(&g_prepared);
    SDL_read_font(&g_prepared, MXFONT_ARIAL);
    SDL_prepare_font(&g_prepared);
    SDL_zero(&g_metrics);
    SDL_read_font(&g_metrics, MXFONT_ARIAL);
    const SDL_FontMetrics metrics = cell_layout_metrics(g_metrics);
    SDL_set_font_metrics(&g_metrics, &metrics);
    SDL_zero(&g_metrics_unprepared);
    SDL_read_font(&g_metrics_unprepared, MXFONT_ARIAL);
    SDL_set_font_metrics(&g_metrics_unprepared, &metrics);
    SDL_prepare_font(&g_metrics);

    for (int bits : {8, 16, 24, 32}) register_print("print", bits, message_case());
    PrintCase paletted = message_case();
    paletted.paletted = true;
    register_print("print_paletted", 8, paletted);
    register_print("print_shuffled", 32, shuffled_case());
    register_print("print_10x", 32, PrintCase{{{{0, 0, g_long_text}}}, g_font.width, g_font.height, 640, 1000});
    register_print("hud", 32, hud_case());
    register_print("screen_1_call", 32, screen_case(false));
    register_print("screen_30_calls", 32, screen_case(true));
    register_layouts();
    register_cells_and_floor();
    register_call_cost();
    register_levels();
    register_wide();
    register_locked();
    register_print("sized_2x", 32, message_case(2));
    register_print("sized_4x", 32, message_case(4));
    PrintCase big = message_case();
    big.glyph_w = 64, big.glyph_h = 80, big.surface_w = 1920, big.surface_h = 1080;
    register_print("sized_64x80", 32, big);
    register_text_layouts();
    register_peers();
    register_ttf_hud();
    register_own_surfaces();
    register_prepare();
    register_reads(big_path);
    register_frame();
    register_utf8();
    register_unifont();

    benchmark::Initialize(&argc, argv);
    print_setting(big_path);
    TableReporter reporter;
    add_targets(reporter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(big_path.c_str());
    SDL_free_font(&g_font);
    SDL_free_font(&g_prepared);
    SDL_free_font(&g_metrics);
    SDL_free_font(&g_metrics_unprepared);
    TTF_Quit();
    return 0;
}
