#include "app/Commands.h"

#include <cstdio>

namespace spotfake {

int runCommandLine(int, char**) {
    std::fprintf(stderr, "spotfake: not built yet\n");
    return 2;
}

}  // namespace spotfake
