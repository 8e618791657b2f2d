// WebInput: turns the page's mouse, touch, wheel and key events into the engine's Input.
//
// The primary pointer is the left mouse button or the first finger down. Positions are
// canvas pixels (CSS pixels times the canvas's pixel ratio) with the origin at the
// bottom-left. Touches carry small ids (0, 1, ...) that stay with a finger while it is
// down, so two fingers pinch. Handled events are marked as used, so the page never
// scrolls, zooms or opens a context menu under the game.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class WebInput {
public:
    // One wheel notch (100 CSS pixels of scrolling) moves the scroll axis this much.
    static constexpr float kScrollPerNotch = 0.1f;

    // Listens on the canvas (pointer, touch, wheel) and the window (keys, focus).
    // `canvas` is a CSS selector such as "#canvas".
    void attach(Input& input, const std::string& canvas);
    void detach();
    // Hands this frame's touch list to Input; call once a frame, before the frame.
    void endEvents() const;
    // Lets go of every key, the pointer and the fingers (page hidden: nothing stays stuck).
    void releaseAll();
    // The KeyboardEvent.code of a key the game reads ("KeyA", "Digit1", "ArrowUp", ...).
    static std::optional<Key> mapKey(const std::string& code);

    // --- called by the event callbacks ---
    void mouse(bool down, bool up, int button, double cssX, double cssY);
    void touch(long id, int phase, double cssX, double cssY);  // phase: 0 start, 1 move, 2 end
    void wheel(double notches) { input_->addScroll(static_cast<float>(notches) * kScrollPerNotch); }
    bool key(const std::string& code, bool down, bool repeat);

private:
    struct Finger {
        long id = 0;
        int engineId = 0;
        glm::vec2 position{0};
    };
    void listen(bool on);
    glm::vec2 toPixels(double cssX, double cssY) const;
    int freeFingerId() const;

    Input* input_ = nullptr;
    std::string canvas_;
    std::vector<Finger> fingers_;
    std::optional<int> primaryFinger_;  // engine id of the finger acting as pointer
    bool mouseHeld_ = false;
};

}  // namespace engine
