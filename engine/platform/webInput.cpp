/*
 * Browser event callbacks get their WebInput back from the user pointer and pass the event to
 * mouse(), touch(), wheel() or key(). Those change the engine's Input as the event arrives, except
 * that touches gather in fingers_ until endEvents() hands over the list. Mouse and fingers share
 * one pointer, and whichever presses first owns it until it lets go. attach() has to come first,
 * since those four use input_ without checking it.
 */
#include "engine/platform/webInput.h"

#include <emscripten/html5.h>

#include <algorithm>

namespace engine {

namespace {

WebInput& self(void* user) { return *static_cast<WebInput*>(user); }

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    self(user).mouse(type == EMSCRIPTEN_EVENT_MOUSEDOWN, type == EMSCRIPTEN_EVENT_MOUSEUP, e->button,
                     e->targetX, e->targetY);
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    // Touchcancel falls into phase 2 as well, so a finger the browser takes away is let go like a
    // lifted one.
    int phase = type == EMSCRIPTEN_EVENT_TOUCHSTART ? 0 : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? 1 : 2;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event also lists fingers that did not change; without this test, lifting one finger
        // would end the others.
        if (t.isChanged) self(user).touch(t.identifier, phase, t.targetX, t.targetY);
    }
    return EM_TRUE;  // no mouse events made up from touches, no scroll, no zoom
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* user) {
    // deltaY grows scrolling down; the engine's wheel grows scrolling up (away).
    double perNotch = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    // In pixel mode a deltaY of -200 becomes 2 notches, which wheel() turns into 0.2 on the scroll
    // axis.
    self(user).wheel(-e->deltaY / perNotch);
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    return self(user).key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* user) {
    // A key let go while another window has the focus sends no keyup here and would stay down.
    self(user).releaseAll();
    return EM_FALSE;
}

}  // namespace

std::optional<Key> WebInput::mapKey(const std::string& code) {
    // "KeyC" gives Key::A + 2, so A to Z, and the digits from Alpha0 below, must stay consecutive
    // in Key.
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code[5] - '0'));
    if (code == "ArrowUp") return Key::Up;
    if (code == "ArrowDown") return Key::Down;
    if (code == "ArrowLeft") return Key::Left;
    if (code == "ArrowRight") return Key::Right;
    if (code == "Escape") return Key::Escape;
    if (code == "Space") return Key::Space;
    if (code == "F11") return Key::F11;
    if (code == "F12") return Key::F12;
    return std::nullopt;
}

void WebInput::attach(Input& input, const std::string& canvas) {
    input_ = &input;
    canvas_ = canvas;
    listen(true);
}

void WebInput::detach() {
    if (!input_) return;
    // The handlers go before input_ is cleared, because a later event would make them follow a
    // null pointer.
    listen(false);
    input_ = nullptr;
}

// Sets (or clears) every handler: on the canvas for pointers, on the window for keys and focus.
void WebInput::listen(bool on) {
    const char* c = canvas_.c_str();
    void* self = on ? this : nullptr;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_mousedown_callback(c, self, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_mouseup_callback(c, self, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_mousemove_callback(c, self, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_touchstart_callback(c, self, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchmove_callback(c, self, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchend_callback(c, self, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchcancel_callback(c, self, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_wheel_callback(c, self, EM_TRUE, on ? onWheel : nullptr);
    emscripten_set_keydown_callback(window, self, EM_TRUE, on ? onKey : nullptr);
    emscripten_set_keyup_callback(window, self, EM_TRUE, on ? onKey : nullptr);
    emscripten_set_blur_callback(window, self, EM_TRUE, on ? onBlur : nullptr);
}

glm::vec2 WebInput::toPixels(double cssX, double cssY) const {
    int w = 1, h = 1;
    double cssW = 1, cssH = 1;
    emscripten_get_canvas_element_size(canvas_.c_str(), &w, &h);
    emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
    // An 800x600 canvas shown at 400x300 CSS pixels has a scale of 2, so (100, 50) becomes (200,
    // 500) after the vertical flip. A CSS size of zero falls back to a scale of 1.
    double sx = cssW > 0 ? w / cssW : 1.0, sy = cssH > 0 ? h / cssH : 1.0;
    return {static_cast<float>(cssX * sx), static_cast<float>(h - cssY * sy)};
}

// Picks the smallest id not in use: with 0 and 1 down, lifting 0 makes the next finger 0 again.
int WebInput::freeFingerId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(),
                         [id](const Finger& f) { return f.engineId == id; }))
            return id;
}

void WebInput::mouse(bool down, bool up, int button, double cssX, double cssY) {
    // A finger becomes primary only while the mouse is not held, so no release of a held button is
    // dropped here.
    if (primaryFinger_) return;  // a finger is the pointer now
    glm::vec2 at = toPixels(cssX, cssY);
    if ((down || up) && button != 0) return;
    if (down) mouseHeld_ = true;
    if (up) mouseHeld_ = false;
    if (down || up)
        input_->setPointer(mouseHeld_, at);
    else
        input_->movePointer(at);
}

void WebInput::touch(long id, int phase, double cssX, double cssY) {
    glm::vec2 at = toPixels(cssX, cssY);
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
    if (phase == 0) {
        if (it != fingers_.end()) return;
        Finger f{id, freeFingerId(), at};
        fingers_.push_back(f);
        // Only a new touch can take the pointer; fingers already down do not inherit it when the
        // primary one lifts.
        if (!primaryFinger_ && !mouseHeld_) {
            primaryFinger_ = f.engineId;
            input_->setPointer(true, at);
        }
        return;
    }
    // After releaseAll() a finger may still be on the glass; its moves and its end are ignored
    // until it touches again.
    if (it == fingers_.end()) return;
    it->position = at;
    bool primary = primaryFinger_ && *primaryFinger_ == it->engineId;
    if (phase == 1) {
        if (primary) input_->movePointer(at);
        return;
    }
    if (primary) {
        input_->setPointer(false, at);
        primaryFinger_.reset();
    }
    fingers_.erase(it);
}

bool WebInput::key(const std::string& code, bool down, bool repeat) {
    auto k = mapKey(code);
    if (!k) return false;
    // Auto-repeat does not reach Input, but the return value still keeps the browser from acting
    // on it.
    if (!repeat) input_->setKey(*k, down);
    // F11 and F12 stay the browser's (full screen, developer tools).
    return *k != Key::F11 && *k != Key::F12;
}

void WebInput::endEvents() const {
    std::vector<std::pair<int, glm::vec2>> touches;
    touches.reserve(fingers_.size());
    for (const Finger& f : fingers_) touches.emplace_back(f.engineId, f.position);
    input_->setTouches(touches);
}

void WebInput::releaseAll() {
    if (!input_) return;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) input_->setKey(static_cast<Key>(k), false);
    if (mouseHeld_ || primaryFinger_) input_->setPointer(false, input_->mousePosition());
    mouseHeld_ = false;
    primaryFinger_.reset();
    fingers_.clear();
}

}  // namespace engine
