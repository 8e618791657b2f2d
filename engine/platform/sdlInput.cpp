/*
 * Turns SDL events into the engine's keys, pointer, scroll and touches, with positions in drawable
 * pixels measured from the bottom left. handle() passes keys, pointer and scroll on at once, but
 * keeps touches in fingers_ until endEvents() hands over the whole list. The mouse and one finger
 * share a single pointer, and mouseHeld_ and primaryFinger_ decide which of them has it.
 */
#include "engine/platform/sdlInput.h"

#include <algorithm>

namespace engine {

std::optional<Key> SdlInput::mapKey(SDL_Keycode key) {
    // Relies on Key listing its letters in order, as SDL does: SDLK_c becomes Key::A + 2. The
    // digits below work alike.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (key - SDLK_0));
    switch (key) {
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_F11: return Key::F11;
        case SDLK_F12: return Key::F12;
        default: return std::nullopt;
    }
}

glm::vec2 SdlInput::toPixels(SDL_Window* window, float x, float y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f;
    float sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
    // Mouse events come in window points from the top. With a 1280x720 window and a 2560x1440
    // drawable, (100, 50) becomes (200, 1340).
    return {x * sx, static_cast<float>(dh) - y * sy};
}

glm::vec2 SdlInput::fingerToPixels(SDL_Window* window, float nx, float ny) const {
    int dw = 1, dh = 1;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // SDL gives finger positions as fractions of the window, so no point-to-pixel scale is needed:
    // (0.25, 0.25) of 2560x1440 is (640, 1080).
    return {nx * static_cast<float>(dw), (1.0f - ny) * static_cast<float>(dh)};
}

// Takes the smallest number not in use, so ids stay low and are used again: with 0 and 2 down, the
// next finger gets 1.
int SdlInput::freeFingerId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.engineId == id; })) return id;
}

void SdlInput::handle(const SDL_Event& e, SDL_Window* window, Input& input) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            if (auto key = mapKey(e.key.keysym.sym)) input.setKey(*key, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // While a finger holds the pointer, the mouse must not move it.
            if (e.motion.which == SDL_TOUCH_MOUSEID || primaryFinger_) break;
            input.movePointer(toPixels(window, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || primaryFinger_) break;
            mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
            input.setPointer(mouseHeld_, toPixels(window, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        }
        case SDL_MOUSEWHEEL: {
            float notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            input.addScroll(notches * kScrollPerNotch);
            break;
        }
        case SDL_FINGERDOWN: {
            Finger f{e.tfinger.touchId, e.tfinger.fingerId, freeFingerId(), fingerToPixels(window, e.tfinger.x, e.tfinger.y)};
            fingers_.push_back(f);
            // Only a finger that lands while the pointer is free takes it. When that finger lifts,
            // others still down do not inherit it.
            if (!primaryFinger_ && !mouseHeld_) {
                primaryFinger_ = f.engineId;
                input.setPointer(true, f.position);
            }
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
                return f.device == e.tfinger.touchId && f.id == e.tfinger.fingerId;
            });
            // A finger still down after releaseAll() is no longer listed, so its later events are
            // ignored.
            if (it == fingers_.end()) break;
            it->position = fingerToPixels(window, e.tfinger.x, e.tfinger.y);
            bool primary = primaryFinger_ && *primaryFinger_ == it->engineId;
            if (e.type == SDL_FINGERMOTION) {
                if (primary) input.movePointer(it->position);
                break;
            }
            if (primary) {
                input.setPointer(false, it->position);
                primaryFinger_.reset();
            }
            fingers_.erase(it);
            break;
        }
        default: break;
    }
}

void SdlInput::endEvents(Input& input) const {
    std::vector<std::pair<int, glm::vec2>> touches;
    touches.reserve(fingers_.size());
    for (const Finger& f : fingers_) touches.emplace_back(f.engineId, f.position);
    input.setTouches(touches);
}

void SdlInput::releaseAll(Input& input) {
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) input.setKey(static_cast<Key>(k), false);
    // No event gives a position here, so the pointer is released where it last was.
    if (mouseHeld_ || primaryFinger_) input.setPointer(false, input.mousePosition());
    mouseHeld_ = false;
    primaryFinger_.reset();
    fingers_.clear();
}

}  // namespace engine
