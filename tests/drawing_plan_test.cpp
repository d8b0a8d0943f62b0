// Which readers and writers run: the processor's features are read here
// from /proc/cpuinfo, not from the library's own processor check, and a
// print at each level is checked to run the row the drawing plan names for
// it, with instructions the processor has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "tests/drawing_forms.h"
#include "tests/surface_check.h"

using mxfont::SimdLevel;

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The feature flags of the first processor in /proc/cpuinfo (x86 names;
// under qemu another processor would show the host's).
std::set<std::string> cpu_flags() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> flags;
        for (std::string w; words >> w;) flags.insert(w);
        return flags;
    }
    return {};
}
#endif

struct FeatureFlag {
    mxfont::Feature feature;
    const char* flag;
};
constexpr FeatureFlag kFlags[] = {{mxfont::kSse2, "sse2"},         {mxfont::kAvx2, "avx2"},
                                  {mxfont::kAvx512F, "avx512f"},   {mxfont::kAvx512Bw, "avx512bw"},
                                  {mxfont::kAvx512Vl, "avx512vl"}, {mxfont::kBmi2, "bmi2"}};

// The processor's features by its flags (none off x86, whose flags are
// other names).
uint32_t processor_features() {
    uint32_t features = 0;
#if defined(__x86_64__) || defined(__i386__)
    const std::set<std::string> f = cpu_flags();
    for (const FeatureFlag& k : kFlags)
        if (f.count(k.flag)) features |= k.feature;
#endif
    return features;
}

// The flags of features that `needs` names and the processor lacks.
std::string missing(uint32_t needs) {
    std::string out;
    for (const FeatureFlag& k : kFlags)
        if ((needs & k.feature) && !(processor_features() & k.feature)) out += std::string(" ") + k.flag;
    return out;
}

// The highest level this processor has, by its flags.
SimdLevel processor_top() {
    int top = 0;
    for (int i = 1; i < mxfont::kSimdLevels; ++i)
        if ((mxfont::level_features(static_cast<SimdLevel>(i)) & ~processor_features()) == 0) top = i;
    return static_cast<SimdLevel>(top);
}

SimdLevel lower(SimdLevel a, SimdLevel b) { return a < b ? a : b; }

// A font of w x h cells whose glyphs draw a diagonal and their last row.
struct TestFont {
    SDL_Font font;
    TestFont(int w, int h, bool prepared) {
        SDL_zero(&font);
        SDL_init_font(&font, w, h, 0);
        for (auto glyph : font.glyphs)
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) glyph[x][y] = x == y % w || y == h - 1;
        if (prepared) SDL_prepare_font(&font);
    }
    ~TestFont() { SDL_free_font(&font); }
};

struct Case {
    const char* name;
    int w, h;
    mxfont::GlyphSize size;
};
constexpr Case kCases[] = {{"small", 8, 10, mxfont::GlyphSize::small},
                           {"wide", 40, 20, mxfont::GlyphSize::masks},
                           {"tall", 6, 70, mxfont::GlyphSize::tall}};

// Prints "AB\nC" in every case (font size, prepared or not, scaled or not,
// on a surface written directly or through its lock, with the clip cutting
// the text or not) and checks what ran against the plan's row; the pixels
// are checked against the level below by `picture`.
void check_every_case(SimdLevel level, std::vector<std::vector<Uint32>>* pictures) {
    for (const Case& k : kCases)
        for (bool prepared : {false, true})
            for (bool scaled : {false, true})
                for (bool locked : {false, true})
                    for (bool clipped : {false, true}) {
                        SCOPED_TRACE(::testing::Message() << k.name << (prepared ? " prepared" : "")
                                                          << (scaled ? " scaled" : "") << (locked ? " locked" : "")
                                                          << (clipped ? " clipped" : ""));
                        TestFont f(k.w, k.h, prepared);
                        SurfacePtr s = make_surface(32, 200, 200);
                        SDL_Rect clip = {0, 0, 200, static_cast<Uint16>(clipped ? k.h / 2 : 200)};
                        SDL_SetClipRect(s.get(), &clip);
                        if (locked) s->flags |= SDL_ASYNCBLIT;
                        mxfont::drawn_with = mxfont::DrawnWith{nullptr, mxfont::Writer::set_pixel};
                        if (scaled)
                            SDL_PrintTextSized(s.get(), &f.font, 1, 1, k.w + 1, k.h + 1, 0xFFFFFFFF, "AB\nC");
                        else
                            SDL_PrintText(s.get(), &f.font, 1, 1, 0xFFFFFFFF, "AB\nC");
                        s->flags &= ~SDL_ASYNCBLIT;
                        const mxfont::DrawingPlan& plan =
                            mxfont::plan_for(mxfont::PrintCase{prepared, k.size, scaled, !locked}, level);
                        const mxfont::DrawnWith ran = mxfont::drawn_with;
                        ASSERT_NE(ran.reader, nullptr);
                        EXPECT_STREQ(ran.reader->name, plan.reader->name);
                        EXPECT_STREQ(mxfont::writer_name(ran.writer), mxfont::writer_name(plan.writer));
                        EXPECT_EQ(ran.reader->prepared, prepared);
                        EXPECT_EQ(ran.reader->form == mxfont::InkForm::rects, scaled || k.size == mxfont::GlyphSize::tall);
                        EXPECT_EQ(ran.writer == mxfont::Writer::set_pixel, locked);
                        EXPECT_EQ(missing(ran.reader->needs | mxfont::writer_needs(ran.writer)), "")
                            << "ran without the instructions it needs";
                        std::vector<Uint32> picture;
                        for (int y = 0; y < 200; ++y)
                            for (int x = 0; x < 200; ++x) picture.push_back(pixel_at(s.get(), x, y));
                        pictures->push_back(picture);
                    }
}

}  // namespace

TEST(SimdLevel, MxfontSimdCapsTheLevelDrawingStartsWith) {
    const char* cap = std::getenv("MXFONT_SIMD");
    if (cap == nullptr) GTEST_SKIP() << "MXFONT_SIMD is not set (the simd_environment_* tests set it)";
    int named = -1;
    for (int i = 0; i < mxfont::kSimdLevels; ++i)
        if (std::string(cap) == mxfont::simd_level_name(static_cast<SimdLevel>(i))) named = i;
    ASSERT_GE(named, 0) << cap;
    const SimdLevel expected = lower(static_cast<SimdLevel>(named), processor_top());
    EXPECT_EQ(mxfont::default_simd_level(), expected);
    EXPECT_EQ(mxfont::simd_level(), expected);
    std::vector<std::vector<Uint32>> pictures;
    check_every_case(expected, &pictures);
}

// Every level, forced, runs its own rows (capped to the processor's level),
// and every level draws the same pixels.
TEST(SimdLevel, EachForcedLevelRunsTheRowsThePlanNamesAndDrawsTheSame) {
    std::vector<std::vector<Uint32>> first;
    for (SimdLevel level : AllSimdLevels()) {
        SCOPED_TRACE(mxfont::simd_level_name(level));
        ScopedSimdLevel use(level);
        EXPECT_EQ(mxfont::processor_runs(level, nullptr), level <= processor_top());
        EXPECT_EQ(mxfont::simd_level(), lower(level, processor_top()));
        std::vector<std::vector<Uint32>> pictures;
        check_every_case(mxfont::simd_level(), &pictures);
        if (first.empty()) first = pictures;
        ASSERT_EQ(pictures.size(), first.size());
        for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i], first[i]) << "case " << i;
    }
}

// The levels above none each take another reader somewhere: a level whose
// rows were all those of the level below would time the same code twice.
TEST(SimdLevel, EachLevelAboveNoneReadsDifferentlyFromTheOneBelow) {
    for (int i = 1; i < mxfont::kSimdLevels; ++i) {
        const auto level = static_cast<SimdLevel>(i), below = static_cast<SimdLevel>(i - 1);
        bool differs = false;
        for (const Case& k : kCases)
            for (bool scaled : {false, true})
                for (bool direct : {false, true}) {
                    const mxfont::PrintCase c{false, k.size, scaled, direct};
                    differs |= mxfont::plan_for(c, level).reader != mxfont::plan_for(c, below).reader;
                }
        EXPECT_TRUE(differs) << mxfont::simd_level_name(level);
    }
}
