// The game in a web page: WebGL 2 canvas, GL renderer, input, Web Audio, browser storage
// and the page's lifecycle.
//
// The canvas fills the page at the device's pixel ratio; the engine's screen is its size
// in pixels, followed every frame (rotation, resizing). Hiding the page (tab switch, phone
// lock) runs the pause hook and saves; showing it resumes; leaving it runs the quit hook
// and saves. A screen taller than wide pauses the same way and shows only a card asking to
// turn the phone. Frames come from the browser's animation frames.
//
// For tests the page gets window.spotfake (web/index.html wraps the exported calls):
//   log            every log line, as the headless runner writes them
//   frames         frames run; frameWorkMs their summed time in wasm; firstFrameMs
//   paused         whether the page is hidden and the game paused
//   objectPoint(name), controlPoint(name)
//                  where an object's collider or an on-screen control shows, in CSS pixels
//                  from the canvas's top-left, or null
//   text(name)     the label on an object; pref(key) a stored value or null
//   dump()         the scene, as the runner's `dump` writes it (parsed)
//   controlRect(name)  a control's rect in CSS pixels from the canvas's top-left, or null
//   upright        whether the screen is taller than wide (then paused, the turn card shown)
//   scene          the scene playing; notices the player's notices; vibrations asked for
//   touches()      the engine's touches: id and pixel position, origin bottom-left
//   benchFrames(n) milliseconds per whole frame, each finished before the next
//   benchSplit()   the last benchFrames's frame split: { submitMs, waitMs } (the wasm and
//                  WebGL calls; the wait for the GPU process to finish the frame)
//   benchHold(on)  holds the page's own frames (true) or lets them run on (false)
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/Engine.h"

namespace engine {

struct WebOptions {
    EngineConfig config;  // assetsDir and dataDir as the page's file system has them
    std::string canvas = "#canvas";
    std::string scene;  // empty: the start scene
    // Store writes made before the start scene loads.
    std::vector<std::pair<std::string, int>> prefsBeforeStart;
};

// Sets up and starts the frame loop, then returns; the game goes on in the page. Returns
// 0, or 2 when there is no WebGL 2 context or start scene (the page then says which).
int runWeb(const WebOptions& options);

// What the page put in Module[field] before the game started (web/pre.js, index.html), or "".
std::string pageText(const char* field);

}  // namespace engine
