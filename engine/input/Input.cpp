/*
 * Turns raw key, pointer, scroll and touch reports into state that can be polled and an ordered
 * event list for the same frame. beginFrame must run before a frame's reports, since it wipes the
 * press and release edges, the scroll sum and the events, while held keys and the pointer position
 * carry over. The setters compare each report with the stored state, so a repeated key or pointer
 * state makes no new edge.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
// Indexed by Key value, so the order must follow the enum; the assert below catches only a wrong
// count.
const char* const kKeyNames[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Up", "Down", "Left", "Right", "Escape", "Space", "F11", "F12"};
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == static_cast<std::size_t>(Key::Count));
}  // namespace

std::optional<Key> keyFromName(const std::string& name) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i) {
        std::string k = kKeyNames[i];
        // Single letters match in either case, so "w" finds W, but longer names must match
        // exactly: "up" does not find "Up".
        bool letter = k.size() == 1 && name.size() == 1 &&
                      std::toupper(static_cast<unsigned char>(name[0])) == k[0];
        if (k == name || letter) return static_cast<Key>(i);
    }
    return std::nullopt;
}

const char* keyName(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

float Input::getAxis(const std::string& name) const {
    auto pair = [this](Key negative, Key positive) {
        return (getKey(positive) ? 1.0f : 0.0f) - (getKey(negative) ? 1.0f : 0.0f);
    };
    // A and Left held together sum to -2 and are clamped to -1; A and D cancel to 0.
    if (name == "Horizontal") return std::clamp(pair(Key::A, Key::D) + pair(Key::Left, Key::Right), -1.0f, 1.0f);
    if (name == "Vertical") return std::clamp(pair(Key::S, Key::W) + pair(Key::Down, Key::Up), -1.0f, 1.0f);
    if (name == "Rotation") return pair(Key::J, Key::L);
    if (name == "Mouse ScrollWheel") return scroll_;
    return 0.0f;
}

void Input::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    pointerDown_ = pointerUp_ = false;
    scroll_ = 0;
    events_.clear();
    // Without this, a finger would still show its last movement in a frame that brings no touch
    // report.
    for (auto& t : touches_) t.deltaPosition = glm::vec2(0);
}

void Input::setKey(Key key, bool held) {
    auto i = index(key);
    // A press and release within one frame sets both edges, although the key ends up not held.
    if (held == held_[i]) return;
    (held ? down_ : up_)[i] = true;
    held_[i] = held;
    InputEvent e;
    e.type = held ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.key = key;
    events_.push_back(e);
}

void Input::setPointer(bool held, const glm::vec2& position) {
    // With no change of button state, the report is only a move.
    if (held == pointerHeld_) {
        movePointer(position);
        return;
    }
    if (held) {
        pointerDown_ = true;
        // A new press belongs to nobody yet; a press and release within one frame keeps
        // the claim the event system gives it this frame.
        claimed_ = false;
        // A press made with two fingers already down is part of their gesture.
        gesture_ = touches_.size() >= 2;
    } else {
        pointerUp_ = true;
    }
    pointerHeld_ = held;
    pointer_ = position;
    InputEvent e;
    e.type = held ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
    e.position = position;
    events_.push_back(e);
}

void Input::movePointer(const glm::vec2& position) {
    if (position == pointer_) return;
    pointer_ = position;
    // Only where the pointer ends up between presses matters: moves in a row are one.
    if (!events_.empty() && events_.back().type == InputEvent::Type::PointerMove) {
        events_.back().position = position;
        return;
    }
    InputEvent e;
    e.type = InputEvent::Type::PointerMove;
    e.position = position;
    events_.push_back(e);
}

void Input::addScroll(float amount) {
    // Amounts of 1 and 2 in one frame read as 3 on the axis but stay two events.
    scroll_ += amount;
    InputEvent e;
    e.type = InputEvent::Type::Scroll;
    e.amount = amount;
    events_.push_back(e);
}

void Input::setTouches(const std::vector<std::pair<int, glm::vec2>>& fingers) {
    std::vector<Touch> next;
    for (auto& [id, pos] : fingers) {
        Touch t;
        t.fingerId = id;
        t.position = pos;
        auto prev = std::find_if(touches_.begin(), touches_.end(),
                                 [id = id](const Touch& o) { return o.fingerId == id; });
        if (prev != touches_.end()) {
            // Fingers are matched by id: one going from (10, 10) to (13, 10) gets (3, 0) and
            // Moved, and one absent from the list is dropped.
            t.deltaPosition = pos - prev->position;
            t.phase = t.deltaPosition == glm::vec2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        next.push_back(t);
    }
    touches_ = std::move(next);
    // Only set here: lifting one of two fingers leaves the gesture on, and a new pointer press
    // decides it afresh.
    if (touches_.size() >= 2) gesture_ = true;
}

}  // namespace engine
