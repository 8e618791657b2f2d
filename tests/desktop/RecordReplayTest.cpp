// A play in a real SDL window (the offscreen driver, input pushed as SDL events) recorded
// with --record and logged with --log, then replayed headless: the two logs are the same,
// line for line, times included.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/runtime/Engine.h"
#include "engine/platform/Runner.h"
#include "engine/platform/sdlApp.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/EventSystem.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Plays a scripted session through SDL's own event queue, then feeds the recording it produced
// back through the headless runner and compares the results. The push helpers build events, and
// `Player` decides from the `beforeEvents` hook which ones to push on each turn of the loop. The
// test then works on files alone: the recording, the two logs and the script that F9 saved. The
// order matters, since the replay needs the finished recording, and F9's own line has to leave the
// window's log before the logs are compared. Event positions assume the window is `kW` by `kH`.
constexpr int kW = 640, kH = 360;

// A file that cannot be opened reads as an empty string, so callers check for content they expect
// instead of relying on equality alone.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Window coordinates (origin top-left) of a screen point (origin bottom-left).
glm::ivec2 window(glm::vec2 p) { return {static_cast<int>(p.x), kH - static_cast<int>(p.y)}; }

// SDL copies the event into its queue, so a local is enough here and in the other push helpers.
void pushButton(bool down, glm::ivec2 at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = at.x;
    e.button.y = at.y;
    SDL_PushEvent(&e);
}
void pushMotion(glm::ivec2 at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = at.x;
    e.motion.y = at.y;
    SDL_PushEvent(&e);
}
void pushKey(bool down, SDL_Keycode key) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}
// SDL gives finger positions as fractions of the window, not pixels: x 0.3 is pixel 192 of 640.
void pushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}
void pushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}
void pushWheel(float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The integer field drops any fraction of a notch, while `preciseY` keeps it. One notch shows
    // up in the recording as a scroll of 0.1, printed as 0.100000001.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    SDL_PushEvent(&e);
}

// Where a tap on the object lands: its collider's centre, through the camera that shows it.
std::optional<glm::vec2> objectOnScreen(engine::Engine& engine, const std::string& name) {
    // The reason is dropped; a caller sees a failure as an empty optional.
    std::string why;
    return engine::objectScreenPoint(engine, name, why);
}

// What the player does, step by step, a step a turn of the loop once play has begun.
struct Player {
    // The next case to run. The switch increments it on entry, so inside a case it already holds
    // the following number.
    int step = 0;
    // Turns still to let pass before the next step: 10 means ten idle turns, with the step on the
    // eleventh.
    int waitTurns = 0;
    // Set when the axe was found on screen and pressed. That the press hit it is shown later by
    // the axe's line in the log.
    bool sawTap = false;
    // The rigs' zoom-out and turn-left flags while "< Turn" is held, after the frame that
    // left "Zoom -" for it.
    nlohmann::json zoomOutWhileTurning, turningLeft;

    void operator()(engine::Engine& engine, long) {
        // Waits on the game's clock, not on a count of turns, so the first step does not depend on
        // how fast the loop runs.
        if (engine.time().time < 4.3) return;
        if (waitTurns > 0) {
            --waitTurns;
            return;
        }
        auto control = [&](const char* name) {
            // A control that is not found counts as screen (0, 0), which is (0, 360) in the
            // window.
            return window(engine.ui().controlCenter(name).value_or(glm::vec2(0)));
        };
        switch (step++) {
            case 0:
                if (auto p = objectOnScreen(engine, "axe(Fake)")) {
                    pushMotion(window(*p));
                    pushButton(true, window(*p));
                    sawTap = true;
                }
                break;
            case 1:
                pushButton(false, window(*objectOnScreen(engine, "axe(Fake)")));
                break;
            case 2:
                pushKey(true, SDLK_d);
                waitTurns = 10;
                break;
            case 3:
                pushKey(false, SDLK_d);
                break;
            case 4:
                pushButton(true, control("ZoomOut Button"));
                waitTurns = 10;
                break;
            case 5:  // one frame: off "Zoom -", onto "< Turn"
                pushButton(false, control("ZoomOut Button"));
                pushButton(true, control("RotateLeft Button"));
                waitTurns = 10;
                break;
            case 6: {
                // Read before the release below is pushed, so the dump shows the rig with the turn
                // button still held, ten turns after the press.
                auto rig = engine::dumpObject(*engine.scene().findAny("Camerabox(Fake)left"));
                for (auto& c : rig["components"])
                    if (c["type"] == "spin1") {
                        zoomOutWhileTurning = c["fields"]["zoomout"];
                        turningLeft = c["fields"]["l_roop"];
                    }
                pushButton(false, control("RotateLeft Button"));
                break;
            }
            case 7:
                pushFinger(SDL_FINGERDOWN, 7, 0.3f, 0.5f);
                pushFinger(SDL_FINGERDOWN, 8, 0.4f, 0.5f);
                break;
            case 8:
            case 9:
            case 10:
                // `step` is already 9, 10 and 11 here, so finger 7 goes to 0.12, 0.10 and 0.08
                // while finger 8 goes to 0.58, 0.60 and 0.62: a spreading pinch.
                pushFinger(SDL_FINGERMOTION, 7, 0.3f - 0.02f * static_cast<float>(step), 0.5f);
                pushFinger(SDL_FINGERMOTION, 8, 0.4f + 0.02f * static_cast<float>(step), 0.5f);
                break;
            case 11:
                pushFinger(SDL_FINGERUP, 7, 0.1f, 0.5f);  // the first finger lifts as a third lands
                pushFinger(SDL_FINGERDOWN, 9, 0.6f, 0.3f);
                break;
            case 12:
                pushFinger(SDL_FINGERUP, 8, 0.6f, 0.5f);
                pushFinger(SDL_FINGERUP, 9, 0.6f, 0.3f);
                pushWheel(1);
                break;
            case 13:
                // Recorded as a pause. Steps count turns of the loop, not frames, so the next one
                // can bring the focus back while no frames run.
                pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
                break;
            case 14:
                pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
                waitTurns = 20;
                break;
            case 15:
                pushKey(true, SDLK_F9);
                break;
            case 16:
                pushKey(false, SDLK_F9);
                break;
            // Reached on each turn after step 16, so the quit is pushed again until the loop ends.
            default: {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        }
    }
};

TEST(RecordReplay, APlayInTheWindowAndItsReplayWriteTheSameLog) {
    // Set before `runDesktop`, because SDL reads its driver choice when it starts up.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    test::TempDir windowData, replayData, files;
    engine::DesktopOptions o;
    o.config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    o.config.dataDir = windowData.path;
    o.config.screenWidth = kW;
    o.config.screenHeight = kH;
    o.scene = "F_Stage1(Test)";
    o.prefsBeforeStart = {{"stage[1]", 1}, {"stage[2]", 0}};
    o.recordFile = files.path / "play.txt";
    o.logFile = files.path / "window.log";
    Player player;
    // Captures `player` by reference, so what it saw can be read after the run; it has to outlive
    // `runDesktop`.
    o.beforeEvents = [&](engine::Engine& e, long frames) { player(e, frames); };
    int status = engine::runDesktop(o);
    // Status 2 skips the test only if no log was written. With a log present, the same status
    // fails the check below.
    if (status == 2 && !fs::exists(o.logFile)) GTEST_SKIP() << "no window here";
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(player.sawTap);
    // Both values stay null if no `spin1` component was found. A null json equals neither true nor
    // false, so these checks fail in that case too.
    EXPECT_EQ(player.zoomOutWhileTurning, false);
    EXPECT_EQ(player.turningLeft, true);

    std::string recording = readAll(o.recordFile);
    EXPECT_EQ(recording.rfind("# spotfake recording of the scene \"F_Stage1(Test)\"\n", 0), 0u)
        << recording.substr(0, 200);
    // Each line may stand anywhere in the recording; their order is not checked here.
    for (const char* line :
         {"prefs stage[1] 1\n", "screen 640 360\n", "queue keydown D\n", "queue touch-down 1 ",
          "queue pause\n", "queue resume\n", "queue scroll 0.100000001\n", "queue quit\n"})
        EXPECT_NE(recording.find(line), std::string::npos) << line;
    // The release and the new press of one frame, in that order, before its frame line.
    auto both = recording.find("queue release ");
    // Moves from release to release until the line straight after one starts with "queue press "
    // (12 characters). A frame line between the two would mean they fell in different frames.
    while (both != std::string::npos &&
           recording.compare(recording.find('\n', both) + 1, 12, "queue press ") != 0)
        both = recording.find("queue release ", both + 1);
    EXPECT_NE(both, std::string::npos) << "no frame with a release and then a press";

    std::string error;
    auto script = engine::parseRunnerScript(recording, error);
    ASSERT_TRUE(script) << error;
    // Neither the screen size nor the stage prefs are set here: the recording carries them in its
    // `screen` and `prefs` lines. A fresh data folder keeps what the window run saved out of the
    // replay.
    engine::RunnerOptions r;
    r.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    r.dataDir = replayData.path;
    r.scene = "F_Stage1(Test)";
    r.logFile = files.path / "replay.log";
    ASSERT_EQ(engine::runScript(*script, r), 0);

    std::string windowLog = readAll(o.logFile), replayLog = readAll(r.logFile);
    // F9's line says where the last minute went; it is the one line that is not the play's.
    fs::path saved;
    for (auto& entry : fs::directory_iterator(windowData.path))
        if (entry.path().filename().string().rfind("recording-", 0) == 0) saved = entry.path();
    ASSERT_FALSE(saved.empty()) << "F9 saved nothing";
    std::string f9Line =
        "\tlog\tthe last 60 seconds saved to " + saved.string() + " (replay with spotfake sim)\n";
    auto f9 = windowLog.find(f9Line);
    ASSERT_NE(f9, std::string::npos) << windowLog;
    // Removes the whole line, including what stands before the match. With the previous newline at
    // 100, the match at 108 and 50 characters in it, 57 characters go from 101. On the first line
    // `rfind` gives npos, and the unsigned sums wrap to start at 0.
    windowLog.erase(windowLog.rfind('\n', f9) + 1, f9 + f9Line.size() - windowLog.rfind('\n', f9) - 1);
    // Two empty logs would also be equal, so the tap's line and the quit's line are looked for
    // first.
    EXPECT_NE(windowLog.find("\tlog\taxe(Fake)はFake\n"), std::string::npos) << windowLog;
    EXPECT_NE(windowLog.find("\tlog\tアプリ終了\n"), std::string::npos) << windowLog;
    EXPECT_EQ(windowLog, replayLog);

    // The F9 script is the play so far (less than a minute of it): the same frames.
    std::string last = readAll(saved);
    auto lastScript = engine::parseRunnerScript(last, error);
    ASSERT_TRUE(lastScript) << error;
    EXPECT_EQ(last.rfind("# spotfake recording of the scene \"F_Stage1(Test)\"\n", 0), 0u);
    auto body = [](const std::string& text) {  // what follows the header's screen line
        // The match begins at the newline before "screen", so the second search starts one further
        // on to find the end of that line.
        auto screen = text.find("\nscreen ");
        return screen == std::string::npos ? std::string() : text.substr(text.find('\n', screen + 1) + 1);
    };
    // An empty text is a prefix of anything, so the next check would pass without this one.
    ASSERT_FALSE(body(last).empty());
    // A prefix, not an equal text: the window's recording goes on after F9 was pressed, up to the
    // quit.
    EXPECT_EQ(body(recording).rfind(body(last), 0), 0u);
}

}  // namespace
