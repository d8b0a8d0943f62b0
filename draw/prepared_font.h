// Internal: a font's glyphs read once into the forms drawing uses, kept
// with the font by SDL_prepare_font.
#ifndef MXFONT_DRAW_PREPARED_FONT_H
#define MXFONT_DRAW_PREPARED_FONT_H

#include <algorithm>
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "draw/glyph_masks.h"
#include "draw/drawing_plan.h"
#include "font/font.h"
#include "font/prepared_form.h"

namespace mxfont {

// A glyph beyond code 127 read into column masks, once, on the first print
// that draws it.
struct CharInk {
    GlyphInk ink;  // first 0: its masks are `columns`
    std::vector<uint64_t> columns;
};

// Cells [y0, y1) of column x are drawn.
struct ColumnRun {
    int32_t x, y0, y1;
};

// Cells [x0, x1) x [y0, y1) of a glyph of at most 64 x 64 cells are drawn.
struct CellRect {
    uint8_t x0, y0, x1, y1;
};

// Glyphs of at most this many cells across and down keep cell rectangles.
constexpr int32_t kCellRectCells = 64;

// Drawn pixels [x0, x1) x [y0, y1) relative to the glyph's top-left corner.
struct InkRect {
    int32_t x0, y0, x1, y1;
};

// The stores of the glyphs beyond 127 drawn on one layout. Glyph i's are a
// record found through chunk i / kChunk without a lock: `first` of each
// kind of store and the end, the glyph's last drawn column and deepest
// drawn row (which the print loop needs, so that it reads nothing else of
// the glyph), then the offsets (stores of kind k are
// offsets[first[k] .. first[k + 1])). Records are written once, under
// KeptLayouts::adding, into blocks that never move, and published with a
// release store; a font of many glyphs takes a pointer per kChunk glyphs
// until one of them is drawn.
struct CharOffsets {
    static constexpr size_t kChunk = 256;
    static constexpr size_t kBlockWords = 2048;
    struct Chunk {
        std::atomic<const int32_t*> record[kChunk];
    };
    std::vector<std::atomic<Chunk*>> chunks;  // null until a glyph of the chunk is drawn
    // Under KeptLayouts::adding:
    std::vector<std::unique_ptr<int32_t[]>> blocks;
    size_t block_words = 0, block_used = 0;  // of the last block
    size_t bytes = 0;                        // of chunks and blocks
    // Set once the layout's offsets reached the budget: glyphs beyond 127
    // not made yet are drawn from their masks on it.
    std::atomic<bool> full{false};

    // The record of glyph i, or null when it has none on this layout yet;
    // find_in takes the chunks' address, which a print keeps at hand.
    const int32_t* find(size_t i) const { return find_in(chunks.data(), i); }
    static const int32_t* find_in(const std::atomic<Chunk*>* chunks, size_t i) {
        const Chunk* chunk = chunks[i / kChunk].load(std::memory_order_acquire);
        return chunk != nullptr ? chunk->record[i % kChunk].load(std::memory_order_acquire) : nullptr;
    }
    ~CharOffsets() {
        for (std::atomic<Chunk*>& chunk : chunks) delete chunk.load();
    }
};

// Words before a record's offsets: the first store of each kind, the end,
// and the glyph's bounds.
constexpr size_t kRecordHead = 6;
constexpr size_t kRecordBounds = 5;
inline int32_t record_right(const int32_t* record) { return static_cast<int16_t>(record[kRecordBounds] & 0xFFFF); }
inline int32_t record_bottom(const int32_t* record) { return record[kRecordBounds] >> 16; }

// Where glyph c's stores are in PixelOffsets::at, and what the print loop
// needs of its ink, in one record: from at[start] on, count[0] stores of
// kind 0 (1 pixel each), then count[1] of kind 1 (2 pixels), and so on.
struct GlyphStores {
    uint32_t start;
    uint16_t count[4];
    int16_t right, bottom;  // its last drawn column and deepest drawn row (right -1: it draws nothing)
};
static_assert(sizeof(GlyphStores) == 16, "a glyph's record is one 16-byte load");

// The drawn pixels of every glyph as byte offsets from the glyph's
// top-left pixel, for surfaces of one pitch and pixel size: drawing a
// glyph is then a load and a store per run of pixels, in address order.
// A row's run of n pixels goes into stores of the widest kind w = 1, 2, 4
// or 8 pixels (kind 0 to 3) that it fills, as many as cover it, the last
// ending with the run (overlapping the one before it: a pixel stored twice
// is stored the same): most runs of a font like the demo's take one or two
// stores of 2 pixels, and a glyph rarely has stores of every kind. (Offsets
// from a row and a column, which would fit every layout, took 1.45 times
// as long to print the demo's message: a multiply and a shift more per
// store.)
//
// The glyphs beyond 127 get theirs in `chars`, each glyph the first time it
// is printed on the layout.
struct PixelOffsets {
    static constexpr int kKinds = 4;
    ptrdiff_t pitch;
    int bytes_per_pixel;
    int32_t deepest;  // the deepest drawn row of the 128 glyphs (-1: none draws)
    GlyphStores glyphs[128];
    std::vector<int32_t> at;
    mutable CharOffsets chars;

    size_t bytes() const {
        return sizeof *this + at.capacity() * sizeof at[0] + chars.chunks.capacity() * sizeof chars.chunks[0] +
               chars.bytes;
    }
};
static_assert(kRecordBounds == PixelOffsets::kKinds + 1 && kRecordHead == kRecordBounds + 1,
              "a record starts with the first store of each kind, the end and the bounds");

// What one thread's print holds: for each kind of kept set (kHeldOffsets,
// kHeldRects), the keeper (KeptSlots) whose set it uses, from before it
// looks at a slot until it ends. A set that gave its slot up is released
// once no hold names its keeper. Each thread that prints takes a hold from
// one pool on its first print and gives it back when it ends; holds are
// never freed, so a scan of the pool needs only the pool's lock. A print
// marks its hold with one store and clears it with another (see
// HoldMarks): a count of the font's prints took two locked
// read-modify-writes, and an empty print 1.5 times as long.
constexpr int kHeldOffsets = 0, kHeldRects = 1;
struct PrintHold {
    std::atomic<const void*> held[2] = {};
    PrintHold* next = nullptr;  // in the pool, under its lock
    bool in_use = false;        // taken by a thread or a call, under the pool's lock
};

// How a print's mark on its hold is ordered before its reads of the
// slots, chosen once, with the first hold:
//   fence:   a sequentially consistent store, a full barrier on the
//            printing thread (about 10 ns, a quarter of an empty print);
//   barrier: a plain store; a scan of the holds, before it lets a set go,
//            first makes every thread of the process pass a full barrier
//            (Linux's membarrier, private expedited), so that prints pay
//            nothing for it. Where membarrier is not, marks are fences.
enum class HoldMarks : uint8_t { fence, barrier };
inline std::atomic<HoldMarks> hold_marks{HoldMarks::fence};

// For tests, while no print is under way: marks of the form; false when
// this system cannot give barriers (marks stay as they were).
bool use_hold_marks(HoldMarks marks) noexcept;

// The calling thread's hold once it has taken one (null before, and after
// the thread's own thread-local objects were destroyed).
#if defined(__ELF__)
inline thread_local PrintHold* thread_hold __attribute__((tls_model("initial-exec"))) = nullptr;
#else
inline thread_local PrintHold* thread_hold = nullptr;
#endif

// A hold for a print on a thread that has none: the thread's own from now
// on; or, on a thread whose thread-local objects are being destroyed, one
// lent for this print alone (`lent`), to be given back with
// give_back_hold. Null when there is no memory for one.
PrintHold* take_hold(bool& lent) noexcept;
void give_back_hold(PrintHold* hold) noexcept;

// How many holds name `keeper` for the kind.
size_t holds_naming(const void* keeper, int kind) noexcept;

// The hold a print marks: the thread's, or one lent until the print ends.
class HoldForPrint {
public:
    HoldForPrint() = default;
    HoldForPrint(const HoldForPrint&) = delete;
    HoldForPrint& operator=(const HoldForPrint&) = delete;
    ~HoldForPrint() {
        if (lent_) give_back_hold(hold_);
    }
    // The hold, taken now; null when there is no memory for one.
    PrintHold* take() noexcept {
        hold_ = thread_hold;
        if (hold_ == nullptr) hold_ = take_hold(lent_);
        return hold_;
    }
    PrintHold* get() const { return hold_; }

private:
    PrintHold* hold_ = nullptr;
    bool lent_ = false;
};

// What a prepared font keeps for its prints in N slots (offsets per
// surface layout, rectangles per drawn size), each slot marked with the
// clock's tick when it was last used; a new set takes a free slot, or the
// one used least lately gives its set up. Prints find a set without a
// lock; sets are added, and given up, under the font's `adding` lock
// (KeptLayouts::adding). A set that gave its slot up is released once no
// print that might hold it is under way: a print names the keeper in its
// thread's hold (of kind Kind) from before it looks at a slot until it
// ends.
template <class T, int N, int Kind>
struct KeptSlots {
    static constexpr int kSlots = N;
    struct Slot {
        std::atomic<const T*> kept{nullptr};
        std::atomic<uint32_t> used{0};  // `clock` when it was last used
    };
    Slot slots[N];
    std::atomic<uint32_t> clock{0};  // one tick per set added
    std::vector<const T*> given_up;  // under `adding`
    // Whether given_up holds any: read by each print as it ends, so that
    // prints of kept sets take no lock on the way out. Set under `adding`.
    std::atomic<bool> any_given_up{false};

    KeptSlots() = default;
    KeptSlots(const KeptSlots&) = delete;
    KeptSlots& operator=(const KeptSlots&) = delete;
    ~KeptSlots() {
        for (Slot& slot : slots) delete slot.kept.load();
        for (const T* set : given_up) delete set;
    }

    // The kept set that `matches`, marked as used now; null when none.
    // The mark is written only when it changes: prints of kept sets write
    // nothing that other threads read.
    template <class Match>
    const T* find(Match&& matches) {
        for (Slot& slot : slots) {
            const T* set = slot.kept.load();
            if (set == nullptr || !matches(*set)) continue;
            const uint32_t now = clock.load(std::memory_order_relaxed);
            if (slot.used.load(std::memory_order_relaxed) != now) slot.used.store(now, std::memory_order_relaxed);
            return set;
        }
        return nullptr;
    }

    // Gives slots up, those used least lately first and never `keep`,
    // until fits() and, with want_slot, a slot is free, which it returns;
    // or until no slot is left to give up (the free slot, if any, is then
    // returned all the same). gave_up(set) is told of each. Needs room in
    // given_up for N more. Under `adding`.
    template <class Fits, class GaveUp>
    Slot* make_room(const Slot* keep, bool want_slot, Fits&& fits, GaveUp&& gave_up) {
        Slot* free_slot = nullptr;
        for (;;) {
            Slot* least = nullptr;
            for (Slot& slot : slots) {
                if (slot.kept.load() == nullptr) {
                    if (free_slot == nullptr) free_slot = &slot;
                } else if (&slot != keep && (least == nullptr || slot.used.load() < least->used.load())) {
                    least = &slot;
                }
            }
            if (least == nullptr || ((free_slot != nullptr || !want_slot) && fits())) return free_slot;
            const T* old = least->kept.exchange(nullptr);
            gave_up(*old);
            given_up.push_back(old);
            any_given_up.store(true, std::memory_order_release);
            if (free_slot == nullptr) free_slot = least;
        }
    }

    // Puts a set made now in a free slot, marked as used now. Under `adding`.
    void keep(Slot& slot, const T* made) {
        slot.used.store(clock.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        slot.kept.store(made);
    }

    // Starts a print that looks at the slots: its hold names this keeper
    // before any slot is read, so that a scan of the holds after a set gave
    // its slot up sees it, or the print sees the slot without that set.
    void begin_print(PrintHold& hold) noexcept {
        if (hold_marks.load(std::memory_order_relaxed) == HoldMarks::barrier) {
            hold.held[Kind].store(this, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);  // the scan's barrier orders it for the processor
        } else {
            hold.held[Kind].store(this);
        }
    }

    // Releases the sets that gave their slot up when the only print under
    // way is the caller's (which holds none of them): a print that started
    // later cannot find them. Under `adding`.
    void release_given_up() {
        if (given_up.empty() || holds_naming(this, Kind) != 1) return;
        release();
    }

    // Ends a print that began_print. A print that ends while a set is
    // given up releases it when no other print holds the keeper; one that
    // misses the flag as it is set leaves that to the next print to end,
    // or to the next add.
    void end_print(PrintHold& hold, std::mutex& adding) noexcept {
        hold.held[Kind].store(nullptr, std::memory_order_release);
        if (any_given_up.load(std::memory_order_acquire)) release_when_idle(adding);
    }

private:
    void release() {
        for (const T* set : given_up) delete set;
        given_up.clear();
        any_given_up.store(false, std::memory_order_relaxed);
    }

    // Releases the sets that gave their slot up once no print is under way,
    // so that they never pile up while prints on other threads keep every
    // add from seeing itself alone. An add under way releases them itself.
    // With `adding` held no slot gives its set up, so a print that starts
    // after the count was seen at 0 can find none of these.
    __attribute__((noinline, cold)) void release_when_idle(std::mutex& adding) noexcept {
        std::unique_lock<std::mutex> lock(adding, std::try_to_lock);
        if (!lock.owns_lock() || holds_naming(this, Kind) != 0) return;
        release();
    }
};

// The offsets a prepared font keeps, one set per surface layout that it
// was printed on lately: up to kSlots layouts and kBytes bytes (with their
// glyphs beyond 127), past which the layout used least lately gives its
// slot up. Making offsets for a new layout, or for a glyph beyond 127 on
// one, takes `adding`.
struct KeptLayouts {
    static constexpr int kSlots = 16;
    static constexpr size_t kBytes = size_t{1} << 20;
    using Sets = KeptSlots<PixelOffsets, kSlots, kHeldOffsets>;
    using Slot = Sets::Slot;
    Sets sets;
    std::mutex adding;
    size_t kept_bytes = 0;  // under `adding`, the kept sizes' bytes too
};

// The offsets that one print uses (null when there was no memory for
// them), held for it until it ends.
class OffsetsInUse {
public:
    // Begins a print of the kept offsets (none when the thread has no hold).
    __attribute__((always_inline)) explicit OffsetsInUse(KeptLayouts& kept) : kept_(kept) {
        if (hold_.take() != nullptr) kept_.sets.begin_print(*hold_.get());
    }
    OffsetsInUse(const OffsetsInUse&) = delete;
    OffsetsInUse& operator=(const OffsetsInUse&) = delete;
    __attribute__((always_inline)) ~OffsetsInUse() {
        if (hold_.get() != nullptr) kept_.sets.end_print(*hold_.get(), kept_.adding);
    }
    bool held() const { return hold_.get() != nullptr; }
    const PixelOffsets* offsets = nullptr;

private:
    KeptLayouts& kept_;
    HoldForPrint hold_;
};

// The kept offsets for the layout, marked as used now; null when none.
inline const PixelOffsets* find_kept(KeptLayouts& kept, ptrdiff_t pitch, int bytes_per_pixel) {
    return kept.sets.find([&](const PixelOffsets& o) { return o.pitch == pitch && o.bytes_per_pixel == bytes_per_pixel; });
}

// Makes and keeps the offsets for a layout that find_kept did not find
// (null when there is no memory for them).
const PixelOffsets* add_offsets(const SDL_PreparedFont& prepared, ptrdiff_t pitch, int bytes_per_pixel);

// Sets in_use.offsets to those for the surface layout (defined below,
// after the prepared form).
inline void pixel_offsets(const SDL_PreparedFont& prepared, ptrdiff_t pitch, int bytes_per_pixel,
                          OffsetsInUse& in_use);

// The record of the stores of glyph `index` beyond 127 (whose column
// masks are columns[0 .. count), its last drawn column `right` and deepest
// drawn row `bottom`) on the layout of `offsets`, which a print holds: made
// now and kept with them. Null when the layout's offsets
// reached their budget or gave their slot up: the glyph is then drawn from
// its masks. Throws std::bad_alloc when there is no memory for it.
const int32_t* add_char_offsets(const SDL_PreparedFont& prepared, const PixelOffsets& offsets, size_t index,
                                const uint64_t* columns, uint32_t count, int32_t right, int32_t bottom);

// The rectangles of the 128 glyphs drawn glyph_w x glyph_h pixels, made
// from a prepared font's cell rectangles (or runs) once per drawn size:
// glyph c's are rects[ink[c].first .. + ink[c].count). Font column X shows
// in drawn columns [col_start[X], col_start[X + 1]), and likewise for rows.
struct ScaledRects {
    int32_t glyph_w, glyph_h;
    GlyphInk ink[128];
    std::vector<InkRect> rects;
    std::vector<int32_t> col_start, row_start;

    size_t bytes() const {
        return sizeof *this + rects.capacity() * sizeof rects[0] +
               (col_start.capacity() + row_start.capacity()) * sizeof(int32_t);
    }
};

// The scaled rectangles a prepared font keeps, one set per drawn size it
// was printed at lately: up to kSlots sizes and kBytes bytes, counted
// toward the font's budget (KeptLayouts::kept_bytes) as well, past which
// the size used least lately gives its slot up. Making a set takes
// KeptLayouts::adding. A font whose set could alone exceed kBytes keeps
// none (`too_big`): its scaled prints make their rectangles per call.
struct KeptSizes {
    static constexpr int kSlots = 8;
    static constexpr size_t kBytes = KeptLayouts::kBytes / 4;
    using Sets = KeptSlots<ScaledRects, kSlots, kHeldRects>;
    using Slot = Sets::Slot;
    Sets sets;
    bool too_big = false;   // set when prepared
    size_t kept_bytes = 0;  // under KeptLayouts::adding
};

// The scaled rectangles one print uses (null when the font keeps none for
// its size), held for it until it ends.
class RectsInUse {
public:
    RectsInUse() = default;
    RectsInUse(const RectsInUse&) = delete;
    RectsInUse& operator=(const RectsInUse&) = delete;
    ~RectsInUse();
    // Holds the set for the size, kept from an earlier print or made now;
    // none when there is no memory for it or the font keeps none.
    void hold(const SDL_PreparedFont& prepared, int32_t glyph_w, int32_t glyph_h);
    const ScaledRects* rects = nullptr;

private:
    const SDL_PreparedFont* prepared_ = nullptr;  // whose `sizes` this print's hold names
    HoldForPrint hold_;
};

// starts[X] = ceil(X * drawn / cells) for X = 0..cells: the first drawn
// index whose floor(index * cells / drawn) is X.
void span_starts(int32_t cells, int32_t drawn, int32_t* starts);

// Adds a rectangle of drawn pixels to a glyph's extent.
inline void add_to_ink(GlyphInk& g, const InkRect& r) {
    if (g.bottom < 0 || r.y0 < g.top) g.top = r.y0;
    g.right = std::max(g.right, r.x1 - 1);
    g.bottom = std::max(g.bottom, r.y1 - 1);
}

// Calls emit(const InkRect&) for each rectangle of drawn pixels of a
// prepared font's glyph `code` drawn with the given span starts (see
// ScaledRects), skipping those that show only cells never shown.
template <class Emit>
void for_each_scaled_rect(const SDL_PreparedFont& prepared, unsigned code, const int32_t* col_start,
                          const int32_t* row_start, Emit&& emit);

// Deletes a prepared form: its PreparedHead's release function.
void delete_prepared(SDL_PreparedFont* prepared);

}  // namespace mxfont

struct SDL_PreparedFont {
    // First, so that the font record's code can release the form.
    mxfont::PreparedHead head{&mxfont::delete_prepared, 0, 0};  // with the font's size when prepared
    // The form of glyphs drawn at the font's own size, which ink[] is of:
    // that of the drawing plan's reader for a prepared font of its size
    // (`rows` or `columns`; rects: drawn from the runs alone).
    mxfont::InkForm form = mxfont::InkForm::rects;
    mxfont::GlyphInk ink[128];
    std::vector<uint32_t> rows;
    std::vector<uint64_t> columns;
    // The drawn cells for scaled and tall glyphs: those of glyph c are
    // [run_first[c], run_first[c + 1]) of `rects` for glyphs of at most
    // 64 x 64 cells, else of `runs`. A rectangle is a row's run merged with
    // the runs below it that span the same columns, so a straight stroke is
    // one rectangle and a scaled row of it is filled with the widest stores
    // (vertical runs of one column each stored text scaled 2 times two
    // pixels at a time, and made 2 to 3 times as many rectangles per call).
    // Larger glyphs keep the vertical runs of each column.
    std::vector<mxfont::CellRect> rects;
    std::vector<mxfont::ColumnRun> runs;
    uint32_t run_first[129] = {};
    // The row masks' pixels as offsets for the layouts printed on lately.
    mutable mxfont::KeptLayouts layouts;
    // The glyphs' rectangles for the drawn sizes printed at lately.
    mutable mxfont::KeptSizes sizes;
    // The glyphs beyond code 127, prepared lazily: one slot per glyph the
    // font held when prepared (glyphs of at most 64 rows), set by the first
    // print that draws it (from any thread: the first to set a slot wins)
    // and kept until the prepared form goes. Only glyphs drawn take memory
    // beyond the slots.
    // (A vector, not a unique_ptr of an array: that is no standard-layout
    // member in every standard library.)
    size_t char_count = 0;
    uint64_t chars_serial = 0;  // of the font's glyphs when prepared: others are not these
    mutable std::vector<std::atomic<const mxfont::CharInk*>> chars;

    SDL_PreparedFont() = default;
    SDL_PreparedFont(const SDL_PreparedFont&) = delete;
    SDL_PreparedFont& operator=(const SDL_PreparedFont&) = delete;
    ~SDL_PreparedFont() {
        for (size_t i = 0; i < char_count; ++i) delete chars[i].load();
    }
};
// A standard-layout record starts with its first member, where
// release_prepared finds the head.
static_assert(std::is_standard_layout_v<SDL_PreparedFont> && offsetof(SDL_PreparedFont, head) == 0,
              "a prepared form starts with its PreparedHead");

namespace mxfont {

// The offsets for the surface layout, from the prepared font's row masks
// (which it must have): kept from an earlier print on that layout, or made
// now and kept; none when the print has no hold or there is no memory for
// them. Inline: a print on a kept layout pays a store to its hold and the
// slot search, and calls nothing.
__attribute__((always_inline)) inline void pixel_offsets(const SDL_PreparedFont& prepared, ptrdiff_t pitch,
                                                         int bytes_per_pixel, OffsetsInUse& in_use) {
    if (!in_use.held()) return;
    KeptLayouts& kept = prepared.layouts;
    in_use.offsets = find_kept(kept, pitch, bytes_per_pixel);
    if (in_use.offsets == nullptr) in_use.offsets = add_offsets(prepared, pitch, bytes_per_pixel);
}

}  // namespace mxfont

template <class Emit>
void mxfont::for_each_scaled_rect(const SDL_PreparedFont& prepared, unsigned code, const int32_t* col_start,
                                  const int32_t* row_start, Emit&& emit) {
    const uint32_t first = prepared.run_first[code], end = prepared.run_first[code + 1];
    if (prepared.head.width <= kCellRectCells && prepared.head.height <= kCellRectCells) {
        for (uint32_t i = first; i < end; ++i) {
            const CellRect& r = prepared.rects[i];
            const InkRect drawn{col_start[r.x0], row_start[r.y0], col_start[r.x1], row_start[r.y1]};
            if (drawn.x0 != drawn.x1 && drawn.y0 != drawn.y1) emit(drawn);
        }
        return;
    }
    for (uint32_t i = first; i < end; ++i) {
        const ColumnRun& run = prepared.runs[i];
        const InkRect drawn{col_start[run.x], row_start[run.y0], col_start[run.x + 1], row_start[run.y1]};
        if (drawn.x0 != drawn.x1 && drawn.y0 != drawn.y1) emit(drawn);
    }
}

#endif
