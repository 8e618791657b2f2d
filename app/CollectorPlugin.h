// `spotfake collect`, run from the collector's plugin (collector/plugin/), loaded only for it.
#pragma once

namespace spotfake {

// argv[first] is the first option after "collect". Returns the process's exit status; 1, with
// the reason on standard error, when the collector cannot be loaded.
int runCollectorPlugin(int argc, char** argv, int first);

}  // namespace spotfake
