/*
 * Makes an SDL window together with its GL context, and frees the two together. createGlWindow()
 * runs tryCreate() once for GL ES and, if that fails, once more for desktop GL. A failed try
 * destroys its own window and leaves the caller's struct untouched, so the caller gets a full pair
 * or nothing.
 */
#include "engine/platform/sdlGlWindow.h"

#include <algorithm>

namespace engine {

void GlWindow::drawableSize(int& width, int& height) const {
    // Without a window the caller reads 0x0.
    width = height = 0;
    if (window) SDL_GL_GetDrawableSize(window, &width, &height);
}

namespace {

bool tryCreate(const GlWindowDesc& desc, bool es, GlWindow& out, std::string& why) {
    // Attributes are global to SDL and stay set, so the second try must not inherit those of the
    // first.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A shown window never reaches past the display's usable area (task bars, docks): it is
    // made smaller, keeping its shape, until it fits.
    int width = desc.width, height = desc.height;
    SDL_Rect usable{};
    if (!desc.hidden && !desc.fullscreen && width > 0 && height > 0 &&
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // The tighter side decides, and 1.0 prevents enlarging: 1280x720 in a usable 1024x700
        // gives ratios 0.8 and 0.97, so the window becomes 1024x576.
        double k = std::min({1.0, static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height});
        width = std::max(1, static_cast<int>(width * k));
        height = std::max(1, static_cast<int>(height * k));
    }
    SDL_Window* window = SDL_CreateWindow(desc.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, flags);
    if (!window) {
        why = SDL_GetError();
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        why = SDL_GetError();
        SDL_DestroyWindow(window);
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    out.window = window;
    out.context = context;
    out.es = es;
    return true;
}

}  // namespace

bool createGlWindow(const GlWindowDesc& desc, GlWindow& out, std::string& why) {
    // Both reasons are kept, so the message explains each failure.
    std::string esWhy, coreWhy;
    if (tryCreate(desc, true, out, esWhy)) return true;
    if (tryCreate(desc, false, out, coreWhy)) return true;
    why = "no GL ES 3.0 context (" + esWhy + ") and no GL 3.3 core context (" + coreWhy + ")";
    return false;
}

void destroyGlWindow(GlWindow& w) {
    // The context goes before its window; clearing both pointers makes a second call harmless.
    if (w.context) SDL_GL_DeleteContext(w.context);
    if (w.window) SDL_DestroyWindow(w.window);
    w.context = nullptr;
    w.window = nullptr;
}

}  // namespace engine
