// The block after a font file's glyphs: 32-bit little-endian integers, as
// the rest of the file.
//
//   block header, 16 bytes:
//     +0   magic: the bytes "MXFB" (0x4246584D)
//     +4   version: 1 (changes only if this framing changes)
//     +8   length: bytes of the sections that follow, a multiple of 4,
//          0 to 2^30
//     +12  CRC-32 of bytes +0 to +11
//   sections, one after another, filling `length` exactly:
//     +0   tag: four ASCII characters ("MTRC", the metrics)
//     +4   length L: payload bytes, a multiple of 4
//     +8   payload, L bytes
//     +8+L CRC-32 of the tag, the length and the payload
//
// A reader skips sections whose tags it does not know (checking their
// CRC all the same), so that later sections need no new version. Data
// after the glyphs that does not start with the magic is no block, and is
// ignored; a block that does but is wrong in any way is refused whole.
//
//   "MTRC" payload, 1048 bytes and the name:
//     +0     ascent       0 to 1000
//     +4     descent      -1000 to 0
//     +8     line skip    0 to 1000
//     +12    baseline     0 to the glyph height
//     +16    monospaced   0 or 1
//     +20    per code 0 to 127: advance (0 to 1000), left (-1000 to 1000)
//     +1044  name length N, 0 to 63
//     +1048  name: N bytes of UTF-8 without control characters, then zero
//            bytes up to a multiple of 4
#include "font/font_block.h"

#include <array>
#include <cstring>

namespace mxfont {

namespace {

constexpr uint32_t kBlockMagic = 0x4246584D;    // "MXFB"
constexpr uint32_t kMetricsTag = 0x4352544D;    // "MTRC"
constexpr int32_t kBlockVersion = 1;
constexpr uint32_t kMaxBlockBytes = 1u << 30;
constexpr size_t kBlockHeaderBytes = 16;
constexpr size_t kSectionFrameBytes = 12;       // tag, length and CRC
constexpr size_t kMetricsFixedBytes = 1048;     // the payload before the name
constexpr size_t kNameOffset = 1044;
constexpr size_t kMaxName = 63;

constexpr std::array<uint32_t, 256> crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = crc_table();

uint32_t load_u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int32_t load_i32(const unsigned char* p) { return static_cast<int32_t>(load_u32(p)); }

void put_u32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void put_i32(std::vector<unsigned char>& out, int32_t v) { put_u32(out, static_cast<uint32_t>(v)); }

size_t padded(size_t n) { return (n + 3) & ~size_t{3}; }

std::string out_of_range(const std::string& what, int32_t value, int32_t lo, int32_t hi) {
    return what + " " + std::to_string(value) + " is out of range (" + std::to_string(lo) + " to " +
           std::to_string(hi) + ")";
}

// A tag as text where it is four printable characters.
std::string tag_text(uint32_t tag) {
    std::string text = "'";
    for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>(tag >> shift);
    return text + "'";
}

bool printable_tag(uint32_t tag) {
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned char c = static_cast<unsigned char>(tag >> shift);
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

size_t name_length(const SDL_FontMetrics& m) {
    const void* end = std::memchr(m.name, '\0', sizeof m.name);
    return end == nullptr ? sizeof m.name : static_cast<size_t>(static_cast<const char*>(end) - m.name);
}

}  // namespace

uint32_t crc32(uint32_t crc, const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool valid_name(const std::string& text) {
    if (text.size() > kMaxName) return false;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence, and the least value it may encode
        // (shorter forms of a value are not UTF-8).
        size_t n;
        uint32_t value, least;
        if ((c & 0xE0) == 0xC0) n = 2, value = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0) n = 3, value = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0) n = 4, value = c & 0x07, least = 0x10000;
        else return false;
        if (i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = value << 6 | (next & 0x3F);
        }
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        // C1 control characters.
        if (value >= 0x80 && value < 0xA0) return false;
        i += n;
    }
    return true;
}

std::string metrics_problem(const SDL_FontMetrics& m, int32_t height) {
    struct Bound {
        const char* what;
        int32_t value, lo, hi;
    };
    const Bound bounds[] = {
        {"ascent", m.ascent, 0, kMetricLimit},
        {"descent", m.descent, -kMetricLimit, 0},
        {"line skip", m.line_skip, 0, kMetricLimit},
        {"baseline", m.baseline, 0, height},
        {"monospaced", m.monospaced, 0, 1},
    };
    for (const Bound& b : bounds)
        if (b.value < b.lo || b.value > b.hi) return out_of_range(b.what, b.value, b.lo, b.hi);
    for (int code = 0; code < 128; ++code) {
        const SDL_GlyphMetrics& g = m.glyphs[code];
        const std::string glyph = "glyph " + std::to_string(code);
        if (g.advance < 0 || g.advance > kMetricLimit) return out_of_range(glyph + " advance", g.advance, 0, kMetricLimit);
        if (g.left < -kMetricLimit || g.left > kMetricLimit)
            return out_of_range(glyph + " left", g.left, -kMetricLimit, kMetricLimit);
    }
    const size_t length = name_length(m);
    if (length > kMaxName) return "the name is longer than 63 bytes";
    if (!valid_name(std::string(m.name, length))) return "the name is not UTF-8 text without control characters";
    return "";
}

std::vector<unsigned char> metrics_block(const SDL_FontMetrics& m) {
    const size_t name = name_length(m);
    std::vector<unsigned char> section;
    put_u32(section, kMetricsTag);
    put_u32(section, static_cast<uint32_t>(kMetricsFixedBytes + padded(name)));
    for (int32_t v : {m.ascent, m.descent, m.line_skip, m.baseline, m.monospaced}) put_i32(section, v);
    for (const SDL_GlyphMetrics& g : m.glyphs) put_i32(section, g.advance), put_i32(section, g.left);
    put_u32(section, static_cast<uint32_t>(name));
    section.insert(section.end(), m.name, m.name + name);
    section.resize(8 + kMetricsFixedBytes + padded(name), 0);
    put_u32(section, crc32(0, section.data(), section.size()));

    std::vector<unsigned char> block;
    put_u32(block, kBlockMagic);
    put_i32(block, kBlockVersion);
    put_u32(block, static_cast<uint32_t>(section.size()));
    put_u32(block, crc32(0, block.data(), block.size()));
    block.insert(block.end(), section.begin(), section.end());
    return block;
}

namespace {

// Reads exactly `size` bytes; false when the data ends first or a read fails.
bool read_exactly(ByteSource& source, void* data, size_t size) {
    return source.read(data, size) == size && source.error.empty();
}

// The payload of a metrics section, decoded and checked.
std::string decode_metrics(const std::vector<unsigned char>& p, int32_t height, SDL_FontMetrics* m) {
    std::memset(m, 0, sizeof *m);
    const uint32_t name = load_u32(p.data() + kNameOffset);
    if (name > kMaxName) return "name length " + std::to_string(name) + " is out of range (0 to 63)";
    if (p.size() != kMetricsFixedBytes + padded(name))
        return "section 'MTRC' is " + std::to_string(p.size()) + " bytes, not " +
               std::to_string(kMetricsFixedBytes + padded(name)) + " for a name of " + std::to_string(name) +
               " bytes";
    m->ascent = load_i32(p.data());
    m->descent = load_i32(p.data() + 4);
    m->line_skip = load_i32(p.data() + 8);
    m->baseline = load_i32(p.data() + 12);
    m->monospaced = load_i32(p.data() + 16);
    for (int code = 0; code < 128; ++code) {
        m->glyphs[code].advance = load_i32(p.data() + 20 + 8 * code);
        m->glyphs[code].left = load_i32(p.data() + 24 + 8 * code);
    }
    for (size_t i = kMetricsFixedBytes + name; i < p.size(); ++i)
        if (p[i] != 0) return "the bytes after the name are not zero";
    const std::string text(reinterpret_cast<const char*>(p.data()) + kMetricsFixedBytes, name);
    if (text.find('\0') != std::string::npos || !valid_name(text))
        return "the name is not UTF-8 text without control characters";
    std::memcpy(m->name, text.data(), text.size());
    return metrics_problem(*m, height);
}

BlockResult damaged(std::string* why, const std::string& detail) {
    *why = "metrics block refused: " + detail;
    return BlockResult::kDamaged;
}

}  // namespace

BlockResult read_block(ByteSource& source, int32_t height, std::unique_ptr<SDL_FontMetrics>* metrics,
                       std::string* why) {
    const std::string cut = "the block after the glyphs is cut short";
    unsigned char header[kBlockHeaderBytes];
    if (!read_exactly(source, header, 4) || load_u32(header) != kBlockMagic) return BlockResult::kNone;
    if (!read_exactly(source, header + 4, kBlockHeaderBytes - 4)) return damaged(why, cut);
    if (crc32(0, header, 12) != load_u32(header + 12)) return damaged(why, "the block's header checksum does not match");
    const int32_t version = load_i32(header + 4);
    if (version != kBlockVersion)
        return damaged(why, "block version " + std::to_string(version) + " is not one this reader knows (1)");
    const uint32_t length = load_u32(header + 8);
    if (length % 4 != 0 || length > kMaxBlockBytes)
        return damaged(why, "block length " + std::to_string(length) + " is not a multiple of 4 from 0 to " +
                                std::to_string(kMaxBlockBytes));

    std::unique_ptr<SDL_FontMetrics> found;
    std::vector<unsigned char> payload;
    for (uint32_t left = length; left > 0;) {
        if (left < kSectionFrameBytes) return damaged(why, "a section runs past the block's end");
        unsigned char frame[8];
        if (!read_exactly(source, frame, sizeof frame)) return damaged(why, cut);
        const uint32_t tag = load_u32(frame), size = load_u32(frame + 4);
        if (!printable_tag(tag)) return damaged(why, "a section's tag is not four ASCII characters");
        if (size % 4 != 0 || size > left - kSectionFrameBytes)
            return damaged(why, "section " + tag_text(tag) + " of " + std::to_string(size) +
                                    " bytes does not fit the block");
        uint32_t crc = crc32(0, frame, sizeof frame);
        const bool known = tag == kMetricsTag;
        if (known && (size < kMetricsFixedBytes || size > kMetricsFixedBytes + padded(kMaxName)))
            return damaged(why, "section 'MTRC' is " + std::to_string(size) + " bytes, not 1048 to 1112");
        // A known section is kept whole; others pass through a small buffer.
        payload.resize(known ? size : std::min<size_t>(size, 64 * 1024));
        for (uint32_t rest = size; rest > 0;) {
            const size_t n = std::min<size_t>(rest, payload.size());
            if (!read_exactly(source, payload.data(), n)) return damaged(why, cut);
            crc = crc32(crc, payload.data(), n);
            rest -= static_cast<uint32_t>(n);
        }
        unsigned char stored[4];
        if (!read_exactly(source, stored, sizeof stored)) return damaged(why, cut);
        if (crc != load_u32(stored)) return damaged(why, "section " + tag_text(tag) + " checksum does not match");
        left -= kSectionFrameBytes + size;
        if (!known) continue;
        if (found != nullptr) return damaged(why, "the block holds two 'MTRC' sections");
        found.reset(new SDL_FontMetrics);
        const std::string problem = decode_metrics(payload, height, found.get());
        if (!problem.empty()) return damaged(why, problem);
    }
    *metrics = std::move(found);
    return BlockResult::kRead;
}

}  // namespace mxfont
