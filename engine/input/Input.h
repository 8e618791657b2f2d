// Input: one frame's input state: the primary pointer, keys, touches, the wheel and the
// named axes. A platform backend (SDL or the headless runner) feeds it between frames;
// scripts read it during the frame. Screen positions are pixels, origin bottom-left.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Up, Down, Left, Right, Escape, Space, F11, F12,
    Count
};

// "A".."Z", "0".."9", "Up", "Down", "Left", "Right", "Escape", "Space", "F11", "F12".
std::optional<Key> keyFromName(const std::string& name);
const char* keyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended };

// One change the backend fed this frame, in the order it came: the event system replays a
// frame's presses and releases in order, and a recording writes them out.
struct InputEvent {
    enum class Type { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Scroll };
    Type type = Type::PointerMove;
    glm::vec2 position{0};  // pointer events
    Key key = Key::A;       // key events
    float amount = 0;       // scroll
};

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0};
    glm::vec2 deltaPosition{0};  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // --- read by scripts ---
    bool getKey(Key key) const { return held_[index(key)]; }
    bool getKeyDown(Key key) const { return down_[index(key)]; }
    bool getKeyUp(Key key) const { return up_[index(key)]; }

    // Button 0 is the primary pointer: the left mouse button or the first touch. A press
    // that an on-screen control took (see claimPress) is the control's alone: scripts see
    // neither its press, its hold nor its release; the position still moves. So is a press
    // that a second finger joined (a pinch): from then on scripts see nothing of it, its
    // release included, so lifting the fingers one by one is never a tap.
    bool getMouseButton(int button) const { return button == 0 && pointerHeld_ && !hidden(); }
    bool getMouseButtonDown(int button) const { return button == 0 && pointerDown_ && !hidden(); }
    bool getMouseButtonUp(int button) const { return button == 0 && pointerUp_ && !hidden(); }
    // Whether the current press became a two-finger gesture (until the next press).
    bool twoFingerGesture() const { return gesture_; }
    glm::vec2 mousePosition() const { return pointer_; }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& getTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }

    // "Horizontal" (A/D, Left/Right), "Vertical" (S/W, Down/Up), "Rotation" (J/L) give
    // -1, 0 or 1; "Mouse ScrollWheel" gives this frame's wheel movement. Unknown: 0.
    float getAxis(const std::string& name) const;

    // This frame's changes in the order they were fed (a release and a new press in one
    // frame both show here, though the held state shows only the last).
    const std::vector<InputEvent>& events() const { return events_; }

    // Whether the pointer is over an active on-screen control (set by the event system).
    bool isPointerOverControl() const { return pointerOverControl_; }

    // --- fed by a platform backend, between frames ---
    // Clears this frame's edges and wheel; held state carries over.
    void beginFrame();
    void setKey(Key key, bool held);
    void setPointer(bool held, const glm::vec2& position);
    void movePointer(const glm::vec2& position);
    void addScroll(float amount);
    // Replaces the touch list for this frame; deltas are computed from the last frame's.
    void setTouches(const std::vector<std::pair<int, glm::vec2>>& fingers);
    void setPointerOverControl(bool over) { pointerOverControl_ = over; }

    // --- for the event system ---
    // The pointer as it is, claimed or not.
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerPressed() const { return pointerDown_; }
    bool pointerReleased() const { return pointerUp_; }
    // Gives the current press to a control: hidden from scripts until the next press.
    void claimPress() { claimed_ = true; }
    bool pressClaimed() const { return claimed_; }

private:
    bool hidden() const { return claimed_ || gesture_; }
    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    std::array<bool, kKeys> held_{};
    std::array<bool, kKeys> down_{};
    std::array<bool, kKeys> up_{};
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    glm::vec2 pointer_{0};
    float scroll_ = 0;
    std::vector<Touch> touches_;
    std::vector<InputEvent> events_;
    bool pointerOverControl_ = false;
    bool claimed_ = false;
    bool gesture_ = false;
};

}  // namespace engine
