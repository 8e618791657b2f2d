// SdlInput: turns SDL's mouse, touch, keyboard and wheel events into the engine's Input.
//
// The primary pointer is the left mouse button or the first finger down. Positions are
// pixels of the drawable with the origin at the bottom-left (SDL's y runs down). Touches
// carry small ids (0, 1, ...) that stay with a finger while it is down.
#pragma once

#include <SDL.h>

#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class SdlInput {
public:
    // One wheel notch moves the scroll axis this much (the zoom expects small values).
    static constexpr float kScrollPerNotch = 0.1f;

    // Feeds one event; `window` converts window points to drawable pixels.
    void handle(const SDL_Event& event, SDL_Window* window, Input& input);
    // Hands this frame's touch list to Input; call once a frame, after the events.
    void endEvents(Input& input) const;
    // Lets go of every key, the pointer and the fingers (focus lost: no key stays stuck).
    void releaseAll(Input& input);

    static std::optional<Key> mapKey(SDL_Keycode key);

private:
    struct Finger {
        SDL_TouchID device = 0;
        SDL_FingerID id = 0;
        int engineId = 0;
        glm::vec2 position{0};
    };
    glm::vec2 toPixels(SDL_Window* window, float x, float y) const;
    glm::vec2 fingerToPixels(SDL_Window* window, float nx, float ny) const;
    int freeFingerId() const;

    std::vector<Finger> fingers_;
    std::optional<int> primaryFinger_;  // engine id of the finger acting as pointer
    bool mouseHeld_ = false;
};

}  // namespace engine
