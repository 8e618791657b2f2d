// Sections: page hooks | the app | lifecycle | the frame | set-up | test hooks
#include "engine/platform/webApp.h"

#include "engine/audio/AudioMixer.h"
#include "engine/platform/Runner.h"
#include "engine/platform/webAudio.h"
#include "engine/platform/webInput.h"
#include "engine/platform/PageSettings.h"
#include "engine/platform/ProgressWatch.h"
#include "engine/platform/webStorage.h"
#include "engine/render/glRenderer.h"
#include "engine/services/InstallIdentity.h"
#include "engine/services/Services.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine {

// ---------------------------------------------------------------- page hooks
namespace {

EM_JS(void, pageLogLine, (const char* line), {
    const s = window.spotfake || (window.spotfake = { log: [] });
    s.log.push(UTF8ToString(line));
});

EM_JS(void, pageFrameDone, (int frames, double workMs), {
    const s = window.spotfake || (window.spotfake = { log: [] });
    s.frames = frames;
    s.frameWorkMs = (s.frameWorkMs || 0) + workMs;
    if (frames === 1) {
        s.firstFrameMs = performance.now();
        if (Module.spotfakeFirstFrame) Module.spotfakeFirstFrame();
    }
});

EM_JS(void, pagePaused, (int paused, int upright), {
    const s = window.spotfake || (window.spotfake = { log: [] });
    s.paused = !!paused;
    s.upright = !!upright;
});

// The scene now playing: the page keeps the screen awake during a stage.
EM_JS(void, pageScene, (const char* name), {
    const s = window.spotfake || (window.spotfake = { log: [] });
    s.scene = UTF8ToString(name);
    if (Module.spotfakeSceneChanged) Module.spotfakeSceneChanged(s.scene);
});

// A short notice for the player (saving failed, damaged progress set aside).
EM_JS(void, pageNotice, (const char* text), {
    const s = window.spotfake || (window.spotfake = { log: [] });
    const t = UTF8ToString(text);
    (s.notices || (s.notices = [])).push(t);
    if (Module.spotfakeNotice) Module.spotfakeNotice(t);
});

// A short vibration where the browser has one; nothing elsewhere.
EM_JS(void, pageVibrate, (int milliseconds), {
    const s = window.spotfake || (window.spotfake = { log: [] });
    s.vibrations = (s.vibrations || 0) + 1;
    try { if (navigator.vibrate) navigator.vibrate(milliseconds); } catch (e) {}
});

EM_JS(void, pageFailed, (const char* why), {
    if (Module.spotfakeFailed) Module.spotfakeFailed(UTF8ToString(why));
});

// Leaving runs once, on pagehide or beforeunload, whichever comes first. A page brought
// back from the browser's cache after that starts afresh.
EM_JS(void, pageWatchLeaving, (), {
    let left = false;
    const leave = () => { if (!left) { left = true; _spotfake_page_leave(); } };
    window.addEventListener('pagehide', leave);
    window.addEventListener('beforeunload', leave);
    window.addEventListener('pageshow', (e) => { if (e.persisted && left) location.reload(); });
});

// Module[field] as text, "" when the page set none (freed by the caller).
EM_JS(char*, moduleText, (const char* field), {
    const text = Module[UTF8ToString(field)] || "";
    const size = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});

// Whether the page's WebGL draws with Mesa's software rasterizer (llvmpipe, softpipe), by the
// name the browser gives its renderer; told to the page as window.spotfake.softwareRenderer.
// SwiftShader, the other CPU rasterizer a browser may use, is not counted: it draws a frame
// slower in parts.
EM_JS(int, pageDrawsInSoftware, (), {
    const s = window.spotfake || (window.spotfake = { log: [] });
    let name = '';
    try {
        const info = GLctx.getExtension('WEBGL_debug_renderer_info');
        name = String(GLctx.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : GLctx.RENDERER));
    } catch (e) {}
    s.softwareRenderer = /llvmpipe|softpipe/i.test(name);
    return s.softwareRenderer ? 1 : 0;
});

constexpr double kFramePeriod = 1.0 / 60.0;
// Mesa's software rasterizer gets the frame's meshes in parts of this many draws
// (GlRenderer::setFlushEveryDraws): measured on llvmpipe behind Chromium, 4 to 8 draws a part
// save a quarter of a forest frame, 16 and more lose most of it; on SwiftShader parts cost.
constexpr int kSoftwareFlushDraws = 8;

double seconds() { return emscripten_get_now() / 1000.0; }

// The attribution key goes from the settings file to the environment the services read;
// it is never written to a file or a log. Returns what was wrong with the file, if anything,
// for the game's log (worded as the desktop words it).
std::string applySettings() {
    // The settings file served beside the page, fetched before the game starts (web/pre.js).
    const std::string s = pageText("spotfakeSettings");
    if (s.empty()) return {};
    std::string problem;
    const std::string key = attributionKeyInSettings(s, problem);
    if (!key.empty()) setenv("SPOTFAKE_ATTRIBUTION_KEY", key.c_str(), 1);
    return problem;
}

// ---------------------------------------------------------------- the app
struct WebApp {
    WebOptions options;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GlRenderer> renderer;
    WebInput input;
    WebAudio audio;
    std::unique_ptr<WebStorage> storage;
    ProgressWatch progress;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    int width = 0, height = 0;
    // Paused while the page is hidden or the screen is taller than wide (the turn card shows).
    bool hidden = false, upright = false;
    bool paused = false, left = false;
    std::string scene;  // the scene the page was last told of
    double last = 0;
    int frames = 0;
};

WebApp* gApp = nullptr;

// The canvas's drawing size follows its CSS size times the pixel ratio.
void followCanvasSize(WebApp& app) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(app.options.canvas.c_str(), &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    int w = static_cast<int>(std::lround(cssW * ratio)), h = static_cast<int>(std::lround(cssH * ratio));
    if (w <= 0 || h <= 0 || (w == app.width && h == app.height)) return;
    emscripten_set_canvas_element_size(app.options.canvas.c_str(), w, h);
    app.width = w;
    app.height = h;
    app.engine->setScreenSize(w, h);
}

void runFrame(WebApp& app, double dt) {
    double began = emscripten_get_now();
    app.input.endEvents();
    app.engine->frame(dt);
    app.engine->input().beginFrame();
    pageFrameDone(++app.frames, emscripten_get_now() - began);
}

void saveNow(WebApp& app) {
    app.engine->prefs().flush();
    app.storage->syncNow();
}

// ---------------------------------------------------------------- lifecycle
void drawTurnCard(WebApp& app) {
    app.renderer->drawCard(*app.engine, {"Turn your phone sideways", "to play."}, {0.11f, 0.23f, 0.16f, 1},
                           {0.94f, 0.93f, 0.87f, 1}, app.width, app.height);
}

// A hidden page gets no animation frames, so the pause (and the quit) is delivered by a
// frame run at once, with no time jump. Turning the phone upright pauses the same way.
void applyPause(WebApp& app) {
    const bool want = app.hidden || app.upright;
    pagePaused(app.paused, app.upright);
    if (app.left || want == app.paused) return;
    app.paused = want;
    if (want) app.input.releaseAll();
    app.engine->requestPause(want);
    app.audio.setPaused(want);
    pagePaused(want, app.upright);
    if (want) {
        runFrame(app, kFramePeriod);
        saveNow(app);
    }
    app.last = seconds();
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    WebApp& app = *static_cast<WebApp*>(user);
    app.hidden = e->hidden != 0;
    applyPause(app);
    return EM_FALSE;
}

void leave(WebApp& app) {
    if (app.left) return;
    app.left = true;
    app.engine->requestQuit();
    if (!app.engine->quitting()) runFrame(app, kFramePeriod);
    emscripten_cancel_main_loop();
    app.input.detach();
    app.audio.close();
    saveNow(app);
}

// ---------------------------------------------------------------- the frame
void frame(void* user) {
    WebApp& app = *static_cast<WebApp*>(user);
    if (app.left) return;
    followCanvasSize(app);
    app.upright = app.height > app.width;
    applyPause(app);
    if (app.paused) {  // some browsers still give frames to a hidden page
        if (app.upright && !app.hidden) drawTurnCard(app);
        app.last = seconds();
        return;
    }
    double now = seconds();
    double dt = now - app.last;
    if (dt <= 0) dt = kFramePeriod;
    app.last = now;
    runFrame(app, dt);
    // A clear or a stage key just written reaches the browser's storage at once: a page
    // killed a moment after a clear keeps it.
    if (app.progress.changed(app.engine->prefs())) saveNow(app);
    if (app.engine->activeSceneName() != app.scene) {
        app.scene = app.engine->activeSceneName();
        pageScene(app.scene.c_str());
    }
    if (std::string notice = app.engine->prefs().takeNotice(); !notice.empty()) pageNotice(notice.c_str());
    app.storage->poll(now);
    if (app.engine->quitting()) leave(app);
}

}  // namespace

// ---------------------------------------------------------------- set-up
int runWeb(const WebOptions& options) {
    static WebApp app;  // lives as long as the page
    gApp = &app;
    app.options = options;
    const std::string settingsProblem = applySettings();

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    app.context = emscripten_webgl_create_context(options.canvas.c_str(), &attrs);
    if (app.context <= 0 || emscripten_webgl_make_context_current(app.context) != EMSCRIPTEN_RESULT_SUCCESS) {
        pageFailed("webgl2");
        return 2;
    }
    app.renderer = std::make_unique<GlRenderer>();
    std::string why;
    if (!app.renderer->init(why)) {
        std::fprintf(stderr, "spotfake: no renderer: %s\n", why.c_str());
        pageFailed("webgl2");
        return 2;
    }
    if (pageDrawsInSoftware()) app.renderer->setFlushEveryDraws(kSoftwareFlushDraws);

    app.engine = std::make_unique<Engine>(options.config);
    Engine& engine = *app.engine;
    // The services read the settings served beside the page; a new install keeps the
    // campaign of the address it was first opened with.
    engine.services().setSettingsText(pageText("spotfakeSettings"), !pageText("spotfakeSettingsUnreachable").empty());
    engine.services().setFirstVisit(campaignFromJson(pageText("spotfakeCampaign")));
    engine.log().setKeepHistory(false);
    engine.log().addSink([](const LogLine& line) {
        std::string text = formatLogLine(line);
        std::puts(text.c_str());
        pageLogLine(text.c_str());
    });
    if (!settingsProblem.empty()) engine.log().error(settingsProblem);
    app.storage = std::make_unique<WebStorage>(options.config.dataDir);
    engine.services().setAfterQueued([] { gApp->storage->syncNow(); });
    followCanvasSize(app);

    for (const auto& [key, value] : options.prefsBeforeStart) engine.prefs().setInt(key, value);
    std::string scene = options.scene;
    if (scene.empty() && !engine.sceneNames().empty()) scene = engine.sceneNames().front();
    if (scene.empty() || !engine.loadSceneNow(scene)) {
        std::fprintf(stderr, "spotfake: cannot load the scene \"%s\"\n", scene.c_str());
        pageFailed("scene");
        return 2;
    }

    engine.onRender = [] {
        if (gApp->upright) drawTurnCard(*gApp);
        else gApp->renderer->render(*gApp->engine, gApp->width, gApp->height);
    };
    engine.onVibrate = [](int milliseconds) { pageVibrate(milliseconds); };
    app.input.attach(engine.input(), options.canvas);
    app.audio.open(engine.audio());
    emscripten_set_visibilitychange_callback(&app, EM_FALSE, onVisibility);
    pageWatchLeaving();

    engine.input().beginFrame();
    app.last = seconds() - kFramePeriod;
    emscripten_set_main_loop_arg(frame, &app, 0, 0);
    return 0;
}

std::string pageText(const char* field) {
    char* text = moduleText(field);
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

}  // namespace engine

// ---------------------------------------------------------------- test hooks
namespace {

// The split of the frames spotfake_bench_frames ran last, milliseconds a frame.
struct BenchSplit {
    double submitMs = 0, waitMs = 0;
} gBenchSplit;

// "x y" in CSS pixels from the canvas's top-left, or "" when it does not show.
const char* cssPoint(const std::optional<glm::vec2>& at) {
    static std::string out;
    out.clear();
    if (!at || !engine::gApp) return out.c_str();
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(engine::gApp->options.canvas.c_str(), &cssW, &cssH);
    double sx = engine::gApp->width > 0 ? cssW / engine::gApp->width : 1.0;
    double sy = engine::gApp->height > 0 ? cssH / engine::gApp->height : 1.0;
    out = std::to_string(at->x * sx) + " " + std::to_string((engine::gApp->height - at->y) * sy);
    return out.c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void spotfake_page_leave() {
    if (engine::gApp && engine::gApp->engine) engine::leave(*engine::gApp);
}

EMSCRIPTEN_KEEPALIVE const char* spotfake_object_point(const char* name) {
    if (!engine::gApp || !engine::gApp->engine) return "";
    std::string why;
    return cssPoint(engine::objectScreenPoint(*engine::gApp->engine, name, why));
}

EMSCRIPTEN_KEEPALIVE const char* spotfake_control_point(const char* name) {
    if (!engine::gApp || !engine::gApp->engine) return "";
    return cssPoint(engine::gApp->engine->ui().controlCenter(name));
}

// The text of the label on object `name`, or "" (no such object or no label).
EMSCRIPTEN_KEEPALIVE const char* spotfake_text(const char* name) {
    static std::string out;
    out.clear();
    if (!engine::gApp || !engine::gApp->engine) return "";
    if (engine::GameObject* object = engine::gApp->engine->scene().findAny(name))
        if (auto label = object->getComponent<engine::Text>()) out = label->text;
    return out.c_str();
}

// Milliseconds per frame of `frames` whole frames (scripts and drawing) run now, each
// finished before the next (a one-pixel read waits for the drawing): the page's side of
// the comparison with the desktop's software renderer (bench/desktop_stage_frame_bench.cpp).
EMSCRIPTEN_KEEPALIVE double spotfake_bench_frames(int frames) {
    if (!engine::gApp || !engine::gApp->engine || frames <= 0) return 0;
    engine::WebApp& app = *engine::gApp;
    app.renderer->readPixels(1, 1);
    double began = emscripten_get_now(), submitting = 0;
    for (int i = 0; i < frames; ++i) {
        const double frameBegan = emscripten_get_now();
        engine::runFrame(app, engine::kFramePeriod);
        submitting += emscripten_get_now() - frameBegan;
        app.renderer->readPixels(1, 1);
    }
    const double total = emscripten_get_now() - began;
    gBenchSplit = {submitting / frames, (total - submitting) / frames};
    return total / frames;
}

// Holds the page's own frames (on) or lets them run again (off), so that a benchmark beside
// the page (the desktop's, in bench/page_frame.mjs) shares the machine with nothing of it.
EMSCRIPTEN_KEEPALIVE void spotfake_bench_hold(int on) {
    if (!engine::gApp || !engine::gApp->engine || engine::gApp->left) return;
    if (on) {
        emscripten_pause_main_loop();
    } else {
        engine::gApp->last = engine::seconds();  // no time jump for the frames held
        emscripten_resume_main_loop();
    }
}

// The last spotfake_bench_frames's frame split as "SUBMIT WAIT" (milliseconds a frame): the
// wasm and WebGL calls of a frame, and the wait for the GPU process to finish drawing it.
EMSCRIPTEN_KEEPALIVE const char* spotfake_bench_split() {
    static std::string out;
    out = std::to_string(gBenchSplit.submitMs) + " " + std::to_string(gBenchSplit.waitMs);
    return out.c_str();
}

// The engine's touches as "id x y" (pixels, origin bottom-left), ";" between them.
EMSCRIPTEN_KEEPALIVE const char* spotfake_touches() {
    static std::string out;
    out.clear();
    if (!engine::gApp || !engine::gApp->engine) return "";
    for (const engine::Touch& t : engine::gApp->engine->input().touches()) {
        if (!out.empty()) out += ";";
        out += std::to_string(t.fingerId) + " " + std::to_string(t.position.x) + " " + std::to_string(t.position.y);
    }
    return out.c_str();
}

// The scene as JSON, exactly as the runner's `dump` writes it.
EMSCRIPTEN_KEEPALIVE const char* spotfake_dump() {
    static std::string out;
    out.clear();
    if (!engine::gApp || !engine::gApp->engine) return "";
    out = engine::dumpScene(*engine::gApp->engine).dump(2) + "\n";
    return out.c_str();
}

// A control's drawn rect as "x y width height" in CSS pixels from the canvas's top-left,
// or "" when it is not on screen.
EMSCRIPTEN_KEEPALIVE const char* spotfake_control_rect(const char* name) {
    static std::string out;
    out.clear();
    if (!engine::gApp || !engine::gApp->engine) return "";
    engine::GameObject* object = engine::gApp->engine->scene().findAny(name);
    if (!object || !object->activeInHierarchy()) return "";
    auto rt = object->getComponent<engine::RectTransform>();
    if (!rt) return "";
    glm::vec4 r = rt->screenRect();
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(engine::gApp->options.canvas.c_str(), &cssW, &cssH);
    double sx = engine::gApp->width > 0 ? cssW / engine::gApp->width : 1.0;
    double sy = engine::gApp->height > 0 ? cssH / engine::gApp->height : 1.0;
    out = std::to_string(r.x * sx) + " " + std::to_string((engine::gApp->height - r.y - r.w) * sy) + " " +
          std::to_string(r.z * sx) + " " + std::to_string(r.w * sy);
    return out.c_str();
}

// A stored value, or `fallback` when the key is not stored.
EMSCRIPTEN_KEEPALIVE int spotfake_pref(const char* key, int fallback) {
    if (!engine::gApp || !engine::gApp->engine) return fallback;
    return engine::gApp->engine->prefs().getInt(key, fallback);
}
}
