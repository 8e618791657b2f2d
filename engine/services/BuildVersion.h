// BuildVersion: the build's version string (git describe of the tree it was configured
// from, "unknown" outside a git checkout), sent with every record.
#pragma once

namespace engine {

const char* buildVersion();

}  // namespace engine
