// OffscreenGl: a GL context with no display, through SDL's offscreen video driver (EGL,
// Mesa's software renderer). The shot command, the renderer's tests and its benchmark
// draw into its default framebuffer. This header needs no SDL.
#pragma once

#include <memory>
#include <string>

namespace engine {

class OffscreenGl {
public:
    // A current context with a `width` x `height` framebuffer, or nullptr with `why`.
    static std::unique_ptr<OffscreenGl> create(int width, int height, std::string& why);
    ~OffscreenGl();  // destroy GL objects (renderers) before this
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    // Hands the context to another thread: `releaseCurrent` on the thread that has it current,
    // then `makeCurrent` on the thread that draws.
    void releaseCurrent();
    bool makeCurrent(std::string& why);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEs() const;

private:
    OffscreenGl() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
