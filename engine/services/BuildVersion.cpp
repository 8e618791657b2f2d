/*
 * Returns the version string set at compile time, or "unknown".
 */
#include "engine/services/BuildVersion.h"

#ifndef SPOTFAKE_VERSION
#define SPOTFAKE_VERSION "unknown"
#endif

namespace engine {

const char* buildVersion() { return SPOTFAKE_VERSION; }

}  // namespace engine
