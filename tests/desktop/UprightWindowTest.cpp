// The window held upright (taller than wide) pauses the game through the pause hook, as
// losing focus does, and turned back to landscape it plays on where it was.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/sdlApp.h"
#include "engine/runtime/Engine.h"
#include "support/TempDir.h"

TEST(UprightWindow, AWindowTallerThanWidePausesAndLandscapeResumes) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    test::TempDir data;
    engine::DesktopOptions o;
    o.config.assetsDir = SPOTFAKE_SOURCE_ASSETS;
    o.config.dataDir = data.path;
    o.config.screenWidth = 360;  // upright from the start
    o.config.screenHeight = 640;
    o.scene = "F_Stage1(Test)";
    o.prefsBeforeStart = {{"stage[1]", 1}};
    o.logFile = data.path / "window.log";
    int turns = 0;
    long framesUpright = -1;
    double timeUpright = -1, timeTurned = -1;
    o.beforeEvents = [&](engine::Engine& e, long frames) {
        ++turns;
        // A paused window waits for events: one a turn keeps the loop going.
        SDL_Event nudge{};
        nudge.type = SDL_USEREVENT;
        SDL_PushEvent(&nudge);
        if (turns == 40) {
            framesUpright = frames;
            timeUpright = e.time().time;
            SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 640, 360);
        }
        if (turns > 40 && timeTurned < 0 && frames >= framesUpright + 30) {
            timeTurned = e.time().time;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        if (turns > 2000) {  // never hang the suite
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    int status = engine::runDesktop(o);
    if (status == 2) GTEST_SKIP() << "no window here";
    ASSERT_EQ(status, 0);
    // Upright: only the pause frame ran in 40 turns of the loop, at no time at all.
    EXPECT_LE(framesUpright, 1);
    EXPECT_LT(timeUpright, 0.05);
    // Landscape: frames again, the game's clock running on from where it stood.
    EXPECT_GT(timeTurned, timeUpright + 0.4);
}
