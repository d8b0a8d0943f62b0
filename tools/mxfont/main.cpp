// mxfont: make .mxf fonts from real font files and pictures, inspect,
// preview and export them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cli.h"
#include "commands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};

const Command kCommands[] = {
    {"convert", mxfont::convert_command}, {"faces", mxfont::faces_command},   {"info", mxfont::info_command},
    {"render", mxfont::render_command},   {"sheet", mxfont::sheet_command},   {"import", mxfont::import_command},
    {"export", mxfont::export_command},
};

int run(int argc, char** argv);

// What a command printed is only out once standard output has taken it: a
// full disk or a closed pipe shows at the flush or the close, and fails a
// command that did its job otherwise.
int finish_output(int status) {
    errno = 0;
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    int error = errno;
    if (std::fclose(stdout) != 0 && written) written = false, error = errno;
    if (written || status != 0) return status;
    return mxfont::fail(std::string("cannot write the output: ") +
                        (error != 0 ? std::strerror(error) : "an output error"));
}

}  // namespace

int main(int argc, char** argv) { return finish_output(run(argc, argv)); }

namespace {

int run(int argc, char** argv) {
    if (argc < 2) return std::fputs(mxfont::main_usage().c_str(), stderr), mxfont::kUsage;
    const char* command = argv[1];
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0)
        return std::fputs(mxfont::main_usage().c_str(), stdout), 0;
    if (std::strcmp(command, "--version") == 0)
        return std::printf("mxfont %d.%d.%d\n", MXFONT_MAJOR_VERSION, MXFONT_MINOR_VERSION, MXFONT_PATCHLEVEL), 0;
    if (std::strcmp(command, "help") == 0) {
        if (argc == 2) return std::fputs(mxfont::main_usage().c_str(), stdout), 0;
        const std::string usage = argc == 3 ? mxfont::usage_of(argv[2]) : "";
        if (usage.empty())
            return mxfont::usage_error(argc == 3 ? std::string("no command '") + argv[2] + "' (see mxfont help)"
                                                 : "usage: mxfont help [COMMAND]");
        return std::fputs(usage.c_str(), stdout), 0;
    }
    for (const Command& c : kCommands)
        if (std::strcmp(command, c.name) == 0) {
            try {
                return c.run(argc - 2, argv + 2);
            } catch (const std::bad_alloc&) {
                return mxfont::fail(std::string(command) + ": out of memory");
            }
        }
    return mxfont::usage_error(std::string("unknown command '") + command + "' (see mxfont --help)");
}

}  // namespace
