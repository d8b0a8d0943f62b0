// mxfont: make .mxf fonts from real font files, inspect and preview them.
#include <cstdio>
#include <cstring>

#include "cli.h"
#include "commands.h"

namespace {

const char* kUsage =
    "usage: mxfont COMMAND [ARGS] (each command takes --help)\n"
    "  convert FONTFILE OUT.mxf   make an .mxf font from a TrueType, OpenType, BDF, PCF or FNT font\n"
    "  info FONT.mxf              show a font's header and glyphs\n"
    "  render FONT.mxf OUT.png    draw text with the font into a PNG\n"
    "  sheet FONT.mxf OUT.png     draw all 128 glyphs in a labelled grid\n"
    "  export FONT.mxf OUT.cpp    write the font as C++ source (--name NAME)\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "convert") == 0) return mxfont::convert_command(argc - 2, argv + 2);
    if (std::strcmp(command, "info") == 0) return mxfont::info_command(argc - 2, argv + 2);
    if (std::strcmp(command, "render") == 0) return mxfont::render_command(argc - 2, argv + 2);
    if (std::strcmp(command, "sheet") == 0) return mxfont::sheet_command(argc - 2, argv + 2);
    if (std::strcmp(command, "export") == 0) return mxfont::export_command(argc - 2, argv + 2);
    return mxfont::fail(std::string("unknown command '") + command + "' (see mxfont --help)");
}
