/*
 * Gathers debugging text about the running engine and hands it to the renderer as text panels. A
 * log sink fills a short queue as lines arrive and frameTook feeds a running average, while the
 * scene name and the object under the pointer are looked up afresh whenever the text is built.
 * draw joins these, and shows a non-empty error whether or not the overlay is on.
 */
#include "engine/render/glOverlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Context.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/glRenderer.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

constexpr std::size_t kMaxLineChars = 240;

std::string clip(std::string s) {
    if (s.size() > kMaxLineChars) {
        std::size_t cut = kMaxLineChars;
        // A byte of the form 10xxxxxx continues a character, so the cut moves back to that
        // character's first byte: with a three-byte character at bytes 239 to 241, cut goes from
        // 240 to 239 and the character is dropped whole.
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;  // whole UTF-8 characters
        s = s.substr(0, cut) + "...";
    }
    return s;
}

// The control under the pointer, else the first object a ray through the front-most
// camera's view of the pointer hits.
GameObject* objectUnderPointer(Context& engine) {
    glm::vec2 p = engine.input().mousePosition();
    if (RectTransform* control = engine.subsystem<EventSystem>().hitTest(p)) return &control->gameObject();
    auto cameras = Camera::allByDepth(engine.scene());
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        if (!(*it)->viewportContains(p)) continue;
        auto hit = engine.subsystem<Physics>().raycast((*it)->screenPointToRay(p), 1000.0f);
        // The first camera from the front that contains the pointer decides, so a miss there
        // returns null without trying the cameras behind it.
        return hit ? hit->gameObject.get() : nullptr;
    }
    return nullptr;
}

}  // namespace

GlOverlay::GlOverlay(Context& engine) : engine_(engine) {
    // The sink captures this, so it must be removed before the overlay goes, which the destructor
    // does.
    sink_ = engine_.log().addSink([this](const LogLine& line) {
        std::string text = formatLogLine(line);
        std::replace(text.begin(), text.end(), '\t', ' ');  // the font draws no tab
        log_.push_back(std::move(text));
        if (log_.size() > kLogLines) log_.pop_front();
    });
}

GlOverlay::~GlOverlay() { engine_.log().removeSink(sink_); }

void GlOverlay::frameTook(double seconds) {
    // The first sample is taken whole, as there is no average yet; after that a 30 ms frame moves
    // an average of 20 ms to 21 ms.
    frameSeconds_ = frameSeconds_ <= 0 ? seconds : frameSeconds_ * 0.9 + seconds * 0.1;
}

std::vector<std::string> GlOverlay::lines(int drawCalls) const {
    std::vector<std::string> out;
    char head[160];
    double ms = frameSeconds_ * 1000.0;
    std::snprintf(head, sizeof head, "frame %.1f ms  %.0f fps  draw calls %d  scene \"%s\"", ms,
                  frameSeconds_ > 0 ? 1.0 / frameSeconds_ : 0.0, drawCalls,
                  engine_.activeSceneName().c_str());
    out.push_back(head);
    for (const auto& l : log_) out.push_back(clip(l));
    if (GameObject* o = objectUnderPointer(engine_)) {
        auto dump = dumpObject(*o);
        out.push_back(clip("under the pointer: " + dump["path"].get<std::string>() + "  tag " +
                           dump["tag"].dump() + "  position " + dump["position"].dump()));
        for (auto& c : dump["components"]) {
            std::string text =
                c["type"].get<std::string>() + (c["enabled"].get<bool>() ? "" : " (disabled)") + ":";
            for (auto& [name, value] : c["fields"].items()) text += " " + name + "=" + value.dump();
            out.push_back(clip("  " + text));
        }
    }
    return out;
}

void GlOverlay::draw(GlRenderer& renderer, int width, int height, const std::string& error) {
    int drawCalls = renderer.drawCallsLastFrame();
    if (shown) renderer.drawTextPanel(lines(drawCalls), {1, 1, 1, 1}, width, height, true);
    if (error.empty()) return;
    std::vector<std::string> parts;  // one line per error the file has
    for (std::size_t from = 0;;) {
        std::size_t at = error.find("; ", from);
        parts.push_back(clip(error.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        // Stops after eight parts, leaving out the rest of a longer error.
        if (at == std::string::npos || parts.size() == 8) break;
        from = at + 2;
    }
    renderer.drawTextPanel(parts, {1, 0.35f, 0.3f, 1}, width, height, false);
}

}  // namespace engine
