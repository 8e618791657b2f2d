// The command line of spotfake: its subcommands and their options.
#pragma once

namespace spotfake {

int runCommandLine(int argc, char** argv);

}  // namespace spotfake
