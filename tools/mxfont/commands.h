// The subcommands; each takes the words after its name.
#ifndef MXFONT_TOOLS_COMMANDS_H
#define MXFONT_TOOLS_COMMANDS_H

namespace mxfont {

int convert_command(int argc, char** argv);
int info_command(int argc, char** argv);
int render_command(int argc, char** argv);
int sheet_command(int argc, char** argv);
int export_command(int argc, char** argv);

}  // namespace mxfont

#endif
