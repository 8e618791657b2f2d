#include "app/CollectorPlugin.h"

#include <cstdio>

#include "engine/services/PluginLibrary.h"

namespace spotfake {

int runCollectorPlugin(int argc, char** argv, int first) {
    engine::PluginLibrary plugin("spotfake_collect");
    using Collect = int (*)(int, char**, int);
    auto collect = reinterpret_cast<Collect>(plugin.symbol("spotfake_collect"));
    if (!collect) {
        std::fprintf(stderr, "spotfake collect: the collector is missing: %s\n", plugin.why().c_str());
        return 1;
    }
    return collect(argc, argv, first);
}

}  // namespace spotfake
