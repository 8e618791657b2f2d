// `spotfake collect`: the collector's command line. Runs the HTTP service over the chosen
// store, or prints every stored record (--export).
#pragma once

namespace collector {

// argv[first] is the first option after "collect". Returns the process's exit status.
int runCollectCommand(int argc, char** argv, int first);

extern const char* kCollectUsage;

}  // namespace collector
