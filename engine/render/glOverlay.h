// GlOverlay: the debug overlay of the window (F3, or `--overlay`): frame time and rate, the
// renderer's draw calls, the scene's name, the last log lines and the fields of the object
// under the pointer as the scene dump shows them. A scene reload's error is drawn even with
// the overlay off, so a broken save is seen where the scene is being watched.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace engine {

class Context;
class GlRenderer;

class GlOverlay {
public:
    static constexpr std::size_t kLogLines = 6;

    explicit GlOverlay(Context& engine);  // keeps the last log lines from here on
    ~GlOverlay();
    GlOverlay(const GlOverlay&) = delete;
    GlOverlay& operator=(const GlOverlay&) = delete;

    bool shown = false;

    // A frame took `seconds` of real time (smoothed for the rate shown).
    void frameTook(double seconds);
    // The overlay's text, top line first.
    std::vector<std::string> lines(int drawCalls) const;
    // Draws the overlay (when shown) and `error` (when not empty) over the frame; call after
    // GlRenderer::render with the same size.
    void draw(GlRenderer& renderer, int width, int height, const std::string& error);

private:
    Context& engine_;
    int sink_ = 0;
    std::deque<std::string> log_;
    double frameSeconds_ = 0;
};

}  // namespace engine
