/*
 * Turns away an SDK key found in a scene file: the error names the file and JSON path, and the
 * target key stays unchanged.
 */
#include "engine/services/SdkKey.h"

#include "engine/core/Context.h"
#include "engine/core/LoadContext.h"

namespace engine {

void Codec<SdkKey>::read(const nlohmann::json&, SdkKey&, LoadContext& ctx) {
    ctx.engine().log().error(ctx.file() + ": " + ctx.jsonPath() +
                             ": an SDK key is ignored here: it comes from the settings, never from a scene file");
}

}  // namespace engine
