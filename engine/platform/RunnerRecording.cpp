#include "engine/platform/RunnerRecording.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/runtime/Engine.h"

namespace engine {

namespace {

// Numbers written so that reading them back gives the very same float or double.
std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
}
std::string num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}
std::string point(const glm::vec2& p) { return num(p.x) + " " + num(p.y); }

// A key a `prefs KEY VALUE` line can carry: one word of printable characters, not a comment.
bool writableKey(const std::string& key) {
    if (key.empty() || key[0] == '#') return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || (std::isprint(u) && !std::isspace(u));
    });
}

}  // namespace

std::string recordingHeader(const std::string& sceneName, const std::map<std::string, std::int32_t>& prefs,
                            int width, int height) {
    // The name goes into comment lines: a line break in it must not start a command.
    std::string scene = sceneName;
    for (char& c : scene)
        if (c == '\n' || c == '\r') c = ' ';
    std::string out = "# spotfake recording of the scene \"" + scene + "\"\n";
    out += "# replay: spotfake sim FILE --scene \"" + scene + "\" --data-dir EMPTY_FOLDER\n";
    int skipped = 0;
    for (const auto& [key, value] : prefs) {
        if (writableKey(key))
            out += "prefs " + key + " " + std::to_string(value) + "\n";
        else
            ++skipped;
    }
    if (skipped)
        out += "# " + std::to_string(skipped) + " stored key(s) a script line cannot hold were left out\n";
    out += "screen " + std::to_string(width) + " " + std::to_string(height) + "\n";
    return out;
}

void InputRecorder::screen(int width, int height) {
    lines_ += "screen " + std::to_string(width) + " " + std::to_string(height) + "\n";
}

std::string InputRecorder::frame(const Input& input, double dt) {
    std::string out;
    out.swap(lines_);
    using T = InputEvent::Type;
    for (const InputEvent& e : input.events()) {
        switch (e.type) {
            case T::PointerDown:
                out += "queue press " + point(e.position) + "\n";
                break;
            case T::PointerUp:
                out += "queue release " + point(e.position) + "\n";
                break;
            case T::PointerMove:
                out += "queue move " + point(e.position) + "\n";
                break;
            case T::KeyDown:
                out += std::string("queue keydown ") + keyName(e.key) + "\n";
                break;
            case T::KeyUp:
                out += std::string("queue keyup ") + keyName(e.key) + "\n";
                break;
            case T::Scroll:
                out += "queue scroll " + num(e.amount) + "\n";
                break;
        }
    }
    // Touches: the runner keeps fingers in the order they came down, as the window does;
    // where the new list is not the old one with lifts, moves and new fingers at the end,
    // every finger is lifted and put down again in order (the input reads the same).
    std::vector<std::pair<int, glm::vec2>> now;
    for (const Touch& t : input.touches()) now.emplace_back(t.fingerId, t.position);
    if (now != touches_) {
        auto has = [](const auto& list, int id) {
            return std::any_of(list.begin(), list.end(), [id](const auto& t) { return t.first == id; });
        };
        std::vector<int> kept;
        for (auto& [id, p] : touches_)
            if (has(now, id)) kept.push_back(id);
        bool inOrder = now.size() >= kept.size();
        for (std::size_t i = 0; inOrder && i < kept.size(); ++i) inOrder = now[i].first == kept[i];
        for (std::size_t i = kept.size(); inOrder && i < now.size(); ++i)
            inOrder = !has(touches_, now[i].first);
        if (inOrder) {
            for (auto& [id, p] : touches_)
                if (!has(now, id)) out += "queue touch-up " + std::to_string(id) + " " + point(p) + "\n";
            for (std::size_t i = 0; i < now.size(); ++i) {
                auto& [id, p] = now[i];
                if (i >= kept.size())
                    out += "queue touch-down " + std::to_string(id) + " " + point(p) + "\n";
                else if (p != touches_[i].second)
                    out += "queue touch-move " + std::to_string(id) + " " + point(p) + "\n";
            }
        } else {
            for (auto& [id, p] : touches_)
                out += "queue touch-up " + std::to_string(id) + " " + point(p) + "\n";
            for (auto& [id, p] : now) out += "queue touch-down " + std::to_string(id) + " " + point(p) + "\n";
        }
        touches_ = std::move(now);
    }
    // The engine takes at most this step; the line says what it took.
    out += "frame " + num(std::min(dt, static_cast<double>(Time::kMaxDeltaTime))) + "\n";
    return out;
}

std::string InputRecorder::heldState(const Input& input) const {
    std::string out;
    if (input.getMouseButton(0))
        out += "queue press " + point(input.mousePosition()) + "\n";
    else if (input.mousePosition() != glm::vec2(0))
        out += "queue move " + point(input.mousePosition()) + "\n";
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (input.getKey(static_cast<Key>(k)))
            out += std::string("queue keydown ") + keyName(static_cast<Key>(k)) + "\n";
    for (auto& [id, p] : touches_) out += "queue touch-down " + std::to_string(id) + " " + point(p) + "\n";
    return out;
}

void RecentFrames::betweenFrames(Engine& engine, const InputRecorder& recorder) {
    double now = engine.time().time;
    // The oldest starting point kept is the last one at least `seconds_` back.
    while (segments_.size() > 1 && now - segments_[1].time >= seconds_ - 1e-9) segments_.pop_front();
    bool newScene = engine.activeSceneName() != lastScene_;
    if (!segments_.empty() && !newScene && now - segments_.back().time < 1.0 - 1e-9) return;
    lastScene_ = engine.activeSceneName();
    Segment s;
    s.time = now;
    s.start =
        recordingHeader(lastScene_, engine.prefs().values(), engine.screenWidth(), engine.screenHeight());
    if (!newScene) s.start += "# begins in the middle of a play of the scene: the replay starts it afresh\n";
    s.start += recorder.heldState(engine.input());
    segments_.push_back(std::move(s));
}

void RecentFrames::add(const std::string& frameLines) {
    if (!segments_.empty()) segments_.back().lines += frameLines;
}

std::string RecentFrames::script() const {
    if (segments_.empty()) return {};
    std::string out = segments_.front().start;
    for (const Segment& s : segments_) out += s.lines;
    return out;
}

}  // namespace engine
