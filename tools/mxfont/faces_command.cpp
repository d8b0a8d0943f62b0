// mxfont faces FONTFILE
#include <cstdio>

#include "cli.h"
#include "commands.h"
#include "glyph_source.h"

namespace mxfont {

// One line per face: "face N: NAME, scalable|bitmap strikes ... px, CHARMAP charmap".
int print_faces(const std::string& path, std::string& error) {
    // The real count is known only once a face is open, so 1 lets face 0 be tried and each opened
    // face then sets the limit.
    int count = 1;
    for (int face = 0; face < count; ++face) {
        // A new source for each face: open overwrites its handles, and the destructor releases
        // them.
        FontSource source;
        if (!source.open(path.c_str(), face, error)) return kFailure;
        count = source.face_count();
        const FaceInfo info = source.info();
        std::string kind = info.scalable ? "scalable" : "bitmap";
        // A scalable face may hold strikes too: "scalable, strikes 12 16 px" against "bitmap
        // strikes 12 16 px".
        if (!info.strikes.empty()) {
            kind += info.scalable ? ", strikes" : " strikes";
            for (int px : info.strikes) kind += " " + std::to_string(px);
            kind += " px";
        }
        std::printf("face %d: %s, %s, %s charmap\n", face, info.name.c_str(), kind.c_str(), info.charmap.c_str());
    }
    return 0;
}

int faces_command(int argc, char** argv) {
    Args args = parse_args(argc, argv, {}, {});
    if (args.help) return std::fputs(usage_of("faces").c_str(), stdout), 0;
    if (!args.error.empty()) return usage_error(args.error);
    if (args.positional.size() != 1) return usage_error("faces takes one font file (see --help)");
    std::string error;
    // Lines for faces read before the failure have already been printed.
    if (print_faces(args.positional[0], error) != 0) return fail(error);
    return 0;
}

}  // namespace mxfont
