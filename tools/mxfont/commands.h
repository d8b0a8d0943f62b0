// The subcommands; each takes the words after its name and returns the
// exit status: 0, kFailure or kUsage (cli.h).
#ifndef MXFONT_TOOLS_COMMANDS_H
#define MXFONT_TOOLS_COMMANDS_H

#include <string>

namespace mxfont {

int convert_command(int argc, char** argv);
int faces_command(int argc, char** argv);
int info_command(int argc, char** argv);
int render_command(int argc, char** argv);
int sheet_command(int argc, char** argv);
int import_command(int argc, char** argv);
int export_command(int argc, char** argv);

// Prints one line per face of a font file (faces, and info on a file that
// is not an .mxf font); 0, or kFailure with *error set.
int print_faces(const std::string& path, std::string& error);

}  // namespace mxfont

#endif
