// A fresh directory for one test, removed with everything in it afterwards,
// and small helpers for whole-file bytes.
#ifndef MXFONT_TESTS_TEMP_DIR_H
#define MXFONT_TESTS_TEMP_DIR_H

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

// Makes a uniquely named directory under the system's temporary folder and ties its life to the
// object. file() only joins names and creates nothing; tests pass its paths to write_bytes and
// read_bytes, and entries() shows what is left there.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mxfont-test-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable buffer.
        path_ = mkdtemp(&pattern[0]);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }
    // Names of the entries in the directory, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order; sorted names can be compared with a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes; a file that cannot be opened gives an empty
    // vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Appends a 32-bit little-endian integer.
inline void put_le32(std::vector<unsigned char>& out, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    // Lowest byte first: -2 is appended as FE FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

#endif
