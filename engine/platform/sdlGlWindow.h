// A window with a GL context: GL ES 3.0 first, desktop GL 3.3 core if the driver has no
// ES. Context attributes are read when a window is made, so the fallback makes a new one.
#pragma once

#include <SDL.h>

#include <string>

namespace engine {

struct GlWindowDesc {
    const char* title = "Spot the Fake";
    int width = 1280;  // in screen points
    int height = 720;
    bool hidden = false;
    bool resizable = true;
    bool highDpi = true;
    bool fullscreen = false;
};

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool es = true;  // a GL ES context (else desktop core)

    // The drawable's size in pixels (the window's size times its pixel density).
    void drawableSize(int& width, int& height) const;
};

// Makes the window and its context and makes the context current; false with `why`.
bool createGlWindow(const GlWindowDesc& desc, GlWindow& out, std::string& why);
void destroyGlWindow(GlWindow& window);

}  // namespace engine
