// spotfake in a web page: the game's files are at /assets in the page's file system, the
// saved progress at /data (kept in the browser's IndexedDB, mounted by pre.js).
#include "engine/platform/webApp.h"

int main() {
    engine::WebOptions options;
    options.config.assetsDir = "/assets";
    options.config.dataDir = "/data";
    return engine::runWeb(options);
}
