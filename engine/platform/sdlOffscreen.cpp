/*
 * Makes a GL context on a hidden window. `create` takes one reference on SDL's video subsystem and
 * then opens the window; the destructor gives both back in reverse order. In between,
 * `releaseCurrent` and `makeCurrent` move the window's one context between threads.
 */
#include "engine/platform/sdlOffscreen.h"

#include "engine/platform/sdlGlWindow.h"

namespace engine {

struct OffscreenGl::Impl {
    GlWindow window;
};

std::unique_ptr<OffscreenGl> OffscreenGl::create(int width, int height, std::string& why) {
    if (width <= 0 || height <= 0) {
        why = "bad framebuffer size " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    // SDL picks its video driver during initialisation, so the hint comes first. Override priority
    // makes it win over an SDL_VIDEODRIVER environment variable.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no offscreen video: ") + SDL_GetError();
        return nullptr;
    }
    GlWindowDesc desc;
    desc.width = width;
    desc.height = height;
    desc.hidden = true;
    desc.resizable = false;
    desc.highDpi = false;
    auto impl = std::make_unique<Impl>();
    if (!createGlWindow(desc, impl->window, why)) {
        // No OffscreenGl exists yet whose destructor would give the video reference back, so it is
        // returned here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl);
    gl->impl_ = std::move(impl);
    gl->width_ = width;
    gl->height_ = height;
    return gl;
}

OffscreenGl::~OffscreenGl() {
    if (!impl_) return;
    destroyGlWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OffscreenGl::releaseCurrent() { SDL_GL_MakeCurrent(impl_->window.window, nullptr); }

bool OffscreenGl::makeCurrent(std::string& why) {
    if (SDL_GL_MakeCurrent(impl_->window.window, impl_->window.context) == 0) return true;
    why = std::string("cannot make the GL context current: ") + SDL_GetError();
    return false;
}

bool OffscreenGl::isEs() const { return impl_ && impl_->window.es; }

}  // namespace engine
