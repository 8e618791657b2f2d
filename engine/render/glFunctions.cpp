/*
 * Defines one function pointer for each entry of the shared GL list and fills them from the
 * current context. load() checks for a context, sets the pointers in list order, stopping at the
 * first that is missing, then reads the version string to settle what isEs() returns. It must
 * succeed before newAtlasTexture() or a gl:: call, since the pointers start null.
 */
#include "engine/render/glFunctions.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5_webgl.h>
#else
#include <SDL.h>
#endif

#include <cstring>

namespace engine::gl {

#define SPOTFAKE_GL_DEFINE(type, name) type name = nullptr;
SPOTFAKE_GL_FUNCTIONS(SPOTFAKE_GL_DEFINE)
#undef SPOTFAKE_GL_DEFINE

namespace {
bool es = true;
}

bool load(std::string& why) {
#ifdef __EMSCRIPTEN__
    if (emscripten_webgl_get_current_context() == 0) {
        why = "no current WebGL context";
        return false;
    }
#define SPOTFAKE_GL_ADDRESS(type, name) static_cast<type>(&gl##name)
#else
    if (!SDL_GL_GetCurrentContext()) {
        why = "no current GL context";
        return false;
    }
#define SPOTFAKE_GL_ADDRESS(type, name) reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name))
#endif
// Stores before it tests, so a failure leaves earlier pointers set.
#define SPOTFAKE_GL_LOAD(type, name)                                              \
    name = SPOTFAKE_GL_ADDRESS(type, name);                                     \
    if (!name) {                                                                \
        why = "GL function gl" #name " is missing";                              \
        return false;                                                           \
    }
    SPOTFAKE_GL_FUNCTIONS(SPOTFAKE_GL_LOAD)
#undef SPOTFAKE_GL_LOAD
#undef SPOTFAKE_GL_ADDRESS
    const char* version = reinterpret_cast<const char*>(GetString(GL_VERSION));
    if (!version) {
        why = "the GL context gives no version";
        return false;
    }
    // A version of "OpenGL ES 3.0" gives true, "3.3.0" gives false.
    es = std::strstr(version, "OpenGL ES") != nullptr;
    return true;
}

bool isEs() { return es; }

// The texture has no storage yet, so the caller follows with TexImage2D. GL's default minifying
// filter wants mipmaps; GL_LINEAR makes level 0 enough.
GLuint newAtlasTexture() {
    GLuint texture = 0;
    GenTextures(1, &texture);
    BindTexture(GL_TEXTURE_2D, texture);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace engine::gl
