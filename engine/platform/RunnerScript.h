// The headless runner's script: one command a line; a '#' at the start of a line or after
// whitespace starts a comment (one inside a word, as in "axe#2", is part of it).
//
//   wait S | frames N                    advance time in whole frames
//   press X Y | move X Y | release X Y   primary pointer, one frame each (pixels, origin bottom-left)
//   tap X Y                              press, a frame, release, a frame
//   drag X1 Y1 X2 Y2 S                   press, move in a straight line over S seconds, release
//   pinch X1 Y1 X2 Y2 D S                two touches spreading apart by D pixels over S s (D < 0 closes)
//   tap-object NAME                      a tap where NAME's box collider centre shows on screen
//   click NAME | hold NAME S             the pointer on the centre of on-screen control NAME
//   key K S | keydown K | keyup K        keys: a letter, a digit, Up, Down, Left, Right, Escape, Space
//   scroll V                             the wheel axis at V for one frame
//   pause | resume | quit                the app's pause hook (true / false), the quit hook (ends the run)
//   prefs KEY VALUE                      write the store now (before the first frame: before the start scene)
//   dump [FILE]                          the scene as JSON, to FILE or standard output
//   frame [DT]                           one frame, of DT seconds (default: the run's frame time)
//   touch-down ID X Y | touch-move ID X Y | touch-up ID X Y
//                                        the finger with id ID (0-99), one frame each
//   screen W H                           the screen size in pixels from the next frame on
//   queue CMD                            CMD (press, move, release, keydown, keyup, scroll, pause,
//                                        resume, quit or a touch command) goes into the next frame
//                                        without running one; a frame's queued events arrive in
//                                        order, before the events of the command that runs it
// NAME is an object path or a unique object name and runs to the end of the line.
// Numbers are plain decimals (no hex); a duration is at most a day, a frame count at most
// kMaxScriptFrames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

inline constexpr double kMaxScriptSeconds = 86400;
inline constexpr long long kMaxScriptFrames = 10'000'000;

struct RunnerCommand {
    enum class Kind {
        Wait, Frames, Press, Move, Release, Tap, Drag, Pinch, TapObject, Click, Hold,
        Key, KeyDown, KeyUp, Scroll, Pause, Resume, Quit, Prefs, Dump,
        Frame, TouchDown, TouchMove, TouchUp, Screen
    };
    Kind kind = Kind::Frames;
    int line = 0;             // 1-based line of the script
    std::vector<double> numbers;
    std::string text;         // NAME, key, preference key, or dump file
    long long intValue = 0;   // prefs VALUE, frames N, a touch's ID
    bool queued = false;      // `queue CMD`: into the next frame, without running one
    // Whether the command advances time (a prefs line before the first one is applied
    // before the start scene loads).
    bool advancesTime() const;
};

struct RunnerScript {
    std::vector<RunnerCommand> commands;
};

// The number syntax of scripts and of the runner's options: plain decimals (12, -0.5,
// 1e-3; no hex, inf or nan), and whole numbers of digits only that fit 64 bits unsigned.
bool parseDecimal(const std::string& text, double& out);
bool parseWholeNumber(const std::string& text, std::uint64_t& out);

// Parses a script; on a bad line returns nullopt and sets `error` to "LINE: what is wrong".
std::optional<RunnerScript> parseRunnerScript(const std::string& text, std::string& error);

}  // namespace engine
