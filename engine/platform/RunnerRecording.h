// Recording a play as a runner script: what the frame loop took from outside, frame by
// frame, written so that `spotfake sim` plays it again with the same input and the same
// frame times, and so writes the same log.
//
//   # spotfake recording of the scene "NAME"        the scene it began in
//   prefs KEY VALUE                                  the store as it stood then
//   screen W H                                       the screen size
//   queue press X Y | queue keydown K | ...          one frame's events, in order
//   frame DT                                         the frame, with the step the window took
//
// InputRecorder turns frames into lines; RecentFrames keeps the last minute of them for a
// bug report (F9 in the window).
#pragma once

#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class Engine;

// The lines a recording starts with: a comment naming the scene, the store, the screen.
std::string recordingHeader(const std::string& scene, const std::map<std::string, std::int32_t>& prefs,
                            int width, int height);

class InputRecorder {
public:
    // Lifecycle and screen changes between frames; written with the next frame.
    void pause(bool paused) { lines_ += paused ? "queue pause\n" : "queue resume\n"; }
    void quit() { lines_ += "queue quit\n"; }
    void screen(int width, int height);
    // The lines of one frame: what was noted since the last, the input's events in the order
    // they came, the touches that changed, then `frame DT`. Call just before the frame runs.
    std::string frame(const Input& input, double dt);
    // Lines that put held input back (pointer, keys, fingers) as the first frame's events,
    // for a recording that starts in the middle of a play.
    std::string heldState(const Input& input) const;

private:
    std::string lines_;
    std::vector<std::pair<int, glm::vec2>> touches_;  // as the last frame had them
};

// The last `seconds` of a play: a starting point each second of game time and at each new
// scene (the scene, the store and the held input as they stood between two frames), and
// every frame's lines since the oldest starting point kept.
class RecentFrames {
public:
    explicit RecentFrames(double seconds = 60) : seconds_(seconds) {}
    // Between frames (and before the first): a starting point if one is due.
    void betweenFrames(Engine& engine, const InputRecorder& recorder);
    // A frame's lines (from InputRecorder::frame).
    void add(const std::string& frameLines);
    // A script of the frames from the oldest starting point within the window.
    std::string script() const;

private:
    struct Segment {
        double time = 0;
        std::string start;  // header and held input
        std::string lines;
    };
    double seconds_;
    std::deque<Segment> segments_;
    std::string lastScene_;
};

}  // namespace engine
