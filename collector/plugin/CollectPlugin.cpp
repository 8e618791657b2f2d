// The collector as a plugin of the game's program (libspotfake_collect.so): `spotfake collect`
// loads it, so the game's own runs never load SQLite, the HTTP server or TLS.
#include "collector/CollectCommand.h"

extern "C" __attribute__((visibility("default"))) int spotfake_collect(int argc, char** argv, int first) {
    return collector::runCollectCommand(argc, argv, first);
}
