#include "cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace mxfont {

int fail(const std::string& message) {
    std::fprintf(stderr, "mxfont: %s\n", message.c_str());
    return 1;
}

bool is_stdout(const std::string& path) {
    struct stat out, file;
    return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &file) == 0 && out.st_dev == file.st_dev &&
           out.st_ino == file.st_ino;
}

const std::string* Args::get(const std::string& name) const {
    for (const auto& o : options)
        if (o.first == name) return &o.second;
    return nullptr;
}

Args parse_args(int argc, char** argv, const std::vector<std::string>& with_value,
                const std::vector<std::string>& flags) {
    Args args;
    auto listed = [](const std::vector<std::string>& list, const std::string& w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            args.help = true;
        } else if (listed(flags, word)) {
            args.options.emplace_back(word, "");
        } else if (listed(with_value, word)) {
            if (i + 1 >= argc) {
                args.error = word + " needs a value";
                return args;
            }
            args.options.emplace_back(word, argv[++i]);
        } else if (word.size() > 1 && word[0] == '-') {
            args.error = "unknown option " + word;
            return args;
        } else {
            args.positional.push_back(word);
        }
    }
    return args;
}

bool parse_int(const std::string& text, int lo, int hi, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

bool parse_size(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    return x != std::string::npos && parse_int(text.substr(0, x), 1, 100000, w) &&
           parse_int(text.substr(x + 1), 1, 100000, h);
}

}  // namespace mxfont
