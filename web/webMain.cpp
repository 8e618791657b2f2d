// spotfake in a web page: the game's files are at /assets in the page's file system, the
// saved progress at /data (kept in the browser's IndexedDB, mounted by pre.js).
// index.html#stage=forest:N (or sea:N) opens that stage, as `spotfake play --stage` does.
#include "app/StageOption.h"
#include "engine/platform/webApp.h"

#include <cstdio>

int main() {
    engine::WebOptions options;
    options.config.assetsDir = "/assets";
    options.config.dataDir = "/data";
    // The stage the page was opened with (see index.html), or "".
    const std::string wanted = engine::pageText("spotfakeStage");
    if (!wanted.empty() && !spotfake::applyStage(wanted, options.scene, options.prefsBeforeStart))
        std::fprintf(stderr, "spotfake: #stage= expects forest:N or sea:N with N from 1 to 5; starting as usual\n");
    return engine::runWeb(options);
}
