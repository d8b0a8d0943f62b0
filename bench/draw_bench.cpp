// Drawing, reading and a demo frame, side by side with the least any method
// can do (storing the same pixels from a list of offsets) and with the peer
// libraries SDL_gfx and SDL_ttf. ./run bench prints the table.
#include <SDL.h>
#include <SDL_gfxPrimitives.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "draw/draw.h"
#include "draw/simd_level.h"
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

// Byte offsets of every pixel a print covers, found by walking every cell
// of every glyph the plain way (not through the library's fast path).
std::vector<size_t> pixel_offsets(SDL_Surface* s, const std::string& text, int w, int h) {
    std::vector<char> seen(static_cast<size_t>(s->pitch) * s->h);
    std::vector<size_t> offsets;
    long pen_x = 0, pen_y = 0, advance = 0, step = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            pen_x = 0, pen_y += step;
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
    return offsets;
}

template <int Bpp>
inline void store(Uint8* p, Uint32 v) {
    if constexpr (Bpp == 1) *p = static_cast<Uint8>(v);
    else if constexpr (Bpp == 2) { Uint16 x = static_cast<Uint16>(v); std::memcpy(p, &x, 2); }
    else if constexpr (Bpp == 3) p[0] = static_cast<Uint8>(v), p[1] = static_cast<Uint8>(v >> 8), p[2] = static_cast<Uint8>(v >> 16);
    else std::memcpy(p, &v, 4);
}

// Not inlined: the placement search below and the benchmark loop then time
// the very same machine code.
template <int Bpp>
__attribute__((noinline)) void store_all(Uint8* pixels, const size_t* begin, const size_t* end, Uint32 color) {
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

// The floor's list of offsets, placed where it stores fastest. Where the
// list lies against the surface within a page moved the floor by up to 1.7
// times (its loads share cache sets with the stores, and can wait on them
// when their addresses match within a page). The floor is the least any
// method can do, so it takes the fastest of 16 placements, 256 bytes apart.
class FloorList {
public:
    FloorList(SDL_Surface* s, const std::vector<size_t>& offsets)
        : room_(offsets.size() + 4096 / sizeof(size_t)), count_(offsets.size()) {
        double best = 0;
        size_t best_at = 0;
        for (uintptr_t step = 0; step < 4096; step += 256) {
            const uintptr_t want = (reinterpret_cast<uintptr_t>(s->pixels) + step) % 4096;
            const uintptr_t have = reinterpret_cast<uintptr_t>(room_.data()) % 4096;
            const size_t at = (want + 4096 - have) % 4096 / sizeof(size_t);
            place(offsets, at);
            const double ns = time_stores(s);
            if (step == 0 || ns < best) best = ns, best_at = at;
        }
        place(offsets, best_at);
    }
    void store(SDL_Surface* s, Uint32 color) const { floor_store(s, begin_, begin_ + count_, color); }
    size_t size() const { return count_; }

private:
    void place(const std::vector<size_t>& offsets, size_t at) {
        begin_ = room_.data() + at;
        std::copy(offsets.begin(), offsets.end(), begin_);
    }

    double time_stores(SDL_Surface* s) const {
        double best = 0;
        for (int round = 0; round < 30; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 20; ++i) {
                store(s, 0x123456);
                benchmark::ClobberMemory();
            }
            const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            if (round == 0 || ns < best) best = ns;
        }
        return best;
    }

    std::vector<size_t> room_;
    size_t* begin_ = nullptr;
    size_t count_;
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
// font on every call has to read. With AVX-512 it reads 16 cells per load,
// as the library does, so that it is the least reading.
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

uint32_t read_cells(const std::vector<int32_t**>& glyphs) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx512 = mxfont::processor_runs(mxfont::SimdLevel::avx512, nullptr);
    if (avx512) return read_cells_avx512(glyphs);
#endif
    const int32_t width = g_font.width, height = g_font.height, blank = g_font.blank;
    uint32_t any = 0;
    for (int32_t** glyph : glyphs)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) any |= static_cast<uint32_t>(glyph[x][y] ^ blank);
    return any;
}

struct PrintCase {
    std::string text;
    int scale;  // 0: SDL_PrintText, n: SDL_PrintTextSized at n times the font's size
    int surface_h;
};

void print(SDL_Surface* s, const PrintCase& c, Uint32 color) {
    if (c.scale == 0) SDL_PrintText(s, &g_font, 0, 0, color, "%s", c.text.c_str());
    else SDL_PrintTextSized(s, &g_font, 0, 0, c.scale * g_font.width, c.scale * g_font.height, color, "%s", c.text.c_str());
}

// The library's picture must equal the floor's, pixel for pixel.
bool same_picture(int bits, const PrintCase& c, const std::vector<size_t>& offsets) {
    Surface a(640, c.surface_h, bits), b(640, c.surface_h, bits);
    a.clear(), b.clear();
    print(a.s, c, 0xFFFFFF);
    floor_store(b.s, offsets.data(), offsets.data() + offsets.size(), 0xFFFFFF);
    return std::memcmp(a.s->pixels, b.s->pixels, static_cast<size_t>(a.s->pitch) * a.s->h) == 0;
}

void register_print(const std::string& name, int bits, PrintCase c, const std::string& vs) {
    benchmark::RegisterBenchmark((name + "/" + std::to_string(bits)).c_str(), [=](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, c.surface_h, bits);
        const int scale = c.scale == 0 ? 1 : c.scale;
        const auto offsets = pixel_offsets(s, c.text, scale * g_font.width, scale * g_font.height);
        if (!same_picture(bits, c, offsets)) return state.SkipWithError("picture differs from the floor's");
        for (auto _ : state) {
            print(s, c, 0x123456);
            benchmark::ClobberMemory();
        }
        state.counters["pixels"] = static_cast<double>(offsets.size());
        state.SetLabel(vs);
    });
    benchmark::RegisterBenchmark(("floor_" + name + "/" + std::to_string(bits)).c_str(), [=](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, c.surface_h, bits);
        const int scale = c.scale == 0 ? 1 : c.scale;
        const FloorList floor(s, pixel_offsets(s, c.text, scale * g_font.width, scale * g_font.height));
        for (auto _ : state) {
            floor.store(s, 0x123456);
            benchmark::ClobberMemory();
        }
        state.counters["pixels"] = static_cast<double>(floor.size());
    });
}

// The message at each instruction-set level the processor runs, at the
// font's size on every pixel size and scaled twice, each against the level
// below it: a level's forms earn their place only by a clear margin over
// the next lower one.
void register_levels() {
    const char* why = nullptr;
    for (int i = 0; i < mxfont::kSimdLevels; ++i)
        if (!mxfont::processor_runs(static_cast<mxfont::SimdLevel>(i), &why))
            std::printf("bench: level %s not run: this processor has %s\n",
                        mxfont::simd_level_name(static_cast<mxfont::SimdLevel>(i)), why);
    const std::vector<std::tuple<std::string, int, int>> cases = {
        {"print", 8, 0}, {"print", 16, 0}, {"print", 24, 0}, {"print", 32, 0}, {"sized_2x", 32, 2}};
    for (const auto& [kind, bits, scale] : cases)
        for (int i = 0; i < mxfont::kSimdLevels; ++i) {
            const auto level = static_cast<mxfont::SimdLevel>(i);
            if (!mxfont::processor_runs(level, nullptr)) continue;
            auto name = [&](int at) {
                return kind + "_" + mxfont::simd_level_name(static_cast<mxfont::SimdLevel>(at)) + "/" +
                       std::to_string(bits);
            };
            const std::string vs = i == 0 ? "" : name(i - 1);
            const PrintCase c{kMessage, scale, 480};
            benchmark::RegisterBenchmark(name(i).c_str(), [=](benchmark::State& state) {
                mxfont::use_simd_level(level);
                SDL_Surface* s = shared_surface(640, c.surface_h, bits);
                for (auto _ : state) {
                    print(s, c, 0x123456);
                    benchmark::ClobberMemory();
                }
                mxfont::use_simd_level(mxfont::default_simd_level());
                const int k = scale == 0 ? 1 : scale;
                state.counters["pixels"] =
                    static_cast<double>(pixel_offsets(s, c.text, k * g_font.width, k * g_font.height).size());
                state.SetLabel(vs);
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

// The floor's stores after one read of every cell the message's glyphs
// hold: the least a drawing can do that reads the font on every call.
void register_cells_and_floor() {
    benchmark::RegisterBenchmark("cells_and_floor/32", [](benchmark::State& state) {
        SDL_Surface* s = shared_surface(640, 480, 32);
        const FloorList floor(s, pixel_offsets(s, kMessage, g_font.width, g_font.height));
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

void register_frame() {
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

}  // namespace

int main(int argc, char** argv) {
    SDL_zero(&g_font);
    if (!SDL_read_font(&g_font, MXFONT_ARIAL)) {
        std::fprintf(stderr, "bench: cannot read %s\n", MXFONT_ARIAL);
        return 1;
    }
    TTF_Init();
    for (int i = 0; i < 10; ++i) g_long_text += std::string(kMessage) + "\n";
    const std::string big_path = "/tmp/mxfont-bench-250x250.mxf";
    {
        SDL_Font big;
        SDL_zero(&big);
        SDL_init_font(&big, 250, 250, 1);
        SDL_write_font(&big, big_path.c_str());
        SDL_free_font(&big);
    }

    for (int bits : {8, 16, 24, 32}) {
        register_print("print", bits, {kMessage, 0, 480}, "floor_print/" + std::to_string(bits));
        register_print("print_10x", bits, {g_long_text, 0, 1000}, "print/" + std::to_string(bits));
    }
    register_cells_and_floor();
    register_levels();
    register_locked();
    register_print("sized_2x", 32, {kMessage, 2, 480}, "floor_sized_2x/32");
    register_print("sized_4x", 32, {kMessage, 4, 480}, "floor_sized_4x/32");
    register_peers();
    register_reads(big_path);
    register_frame();

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(big_path.c_str());
    SDL_free_font(&g_font);
    TTF_Quit();
    return 0;
}
