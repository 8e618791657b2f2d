/* The floor the game's memory stands on: a bare C program with the same offscreen GL
 * context as `spotfake shot` (SDL's offscreen driver, OpenGL ES 3.0 on Mesa, 1280x720, a
 * 24-bit depth buffer) that draws one triangle, finishes it and reads a pixel back.
 * bench/render_figures.sh takes its peak resident set from the game's, and shows its start to
 * first frame (with --first-frame-time, as `spotfake shot` prints it) beside the game's.
 * With --hold S it waits S seconds after its frame, so bench/startup_memory.sh can read its
 * mappings while it runs.
 *   spotfake_bare_context [WIDTH HEIGHT] [--first-frame-time] [--hold SECONDS] */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

typedef unsigned (*CreateShaderFn)(unsigned);
typedef void (*ShaderSourceFn)(unsigned, int, const char* const*, const int*);
typedef void (*UintCallFn)(unsigned);
typedef void (*AttachShaderFn)(unsigned, unsigned);
typedef unsigned (*CreateProgramFn)(void);
typedef void (*ClearColorFn)(float, float, float, float);
typedef void (*DrawArraysFn)(unsigned, int, int);
typedef void (*GenVertexArraysFn)(int, unsigned*);
typedef void (*FinishFn)(void);
typedef void (*ReadPixelsFn)(int, int, int, int, unsigned, unsigned, void*);

#define GET(type, name) type name = (type)SDL_GL_GetProcAddress("gl" #name)

static const char* const kVertex =
    "#version 300 es\n"
    "void main() {\n"
    "    vec2 p[3] = vec2[3](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(0.0, 0.5));\n"
    "    gl_Position = vec4(p[gl_VertexID], 0.0, 1.0);\n"
    "}\n";
static const char* const kFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "out vec4 color;\n"
    "void main() { color = vec4(1.0, 0.5, 0.2, 1.0); }\n";

int main(int argc, char** argv) {
    double hold = 0;
    if (argc > 2 && strcmp(argv[argc - 2], "--hold") == 0) {
        hold = atof(argv[argc - 1]);
        argc -= 2;
    }
    const int reportFirstFrame = argc > 1 && strcmp(argv[argc - 1], "--first-frame-time") == 0;
    if (reportFirstFrame) --argc;
    const int width = argc > 2 ? atoi(argv[1]) : 1280, height = argc > 2 ? atoi(argv[2]) : 720;
    if (width <= 0 || height <= 0) {
        fprintf(stderr, "spotfake_bare_context: bad size\n");
        return 2;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "spotfake_bare_context: no offscreen video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : NULL;
    if (!context) {
        fprintf(stderr, "spotfake_bare_context: no GL ES 3.0 context: %s\n", SDL_GetError());
        return 1;
    }
    GET(CreateShaderFn, CreateShader);
    GET(ShaderSourceFn, ShaderSource);
    GET(UintCallFn, CompileShader);
    GET(AttachShaderFn, AttachShader);
    GET(CreateProgramFn, CreateProgram);
    GET(UintCallFn, LinkProgram);
    GET(UintCallFn, UseProgram);
    GET(ClearColorFn, ClearColor);
    GET(UintCallFn, Clear);
    GET(GenVertexArraysFn, GenVertexArrays);
    GET(UintCallFn, BindVertexArray);
    GET(DrawArraysFn, DrawArrays);
    GET(FinishFn, Finish);
    GET(ReadPixelsFn, ReadPixels);
    unsigned program = CreateProgram();
    const char* const sources[2] = {kVertex, kFragment};
    const unsigned kinds[2] = {0x8B31 /* vertex */, 0x8B30 /* fragment */};
    for (int i = 0; i < 2; ++i) {
        unsigned shader = CreateShader(kinds[i]);
        ShaderSource(shader, 1, &sources[i], NULL);
        CompileShader(shader);
        AttachShader(program, shader);
    }
    LinkProgram(program);
    UseProgram(program);
    unsigned vao = 0;
    GenVertexArrays(1, &vao);
    BindVertexArray(vao);
    ClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    Clear(0x00004000 /* colour */ | 0x00000100 /* depth */);
    DrawArrays(0x0004 /* triangles */, 0, 3);
    Finish();
    unsigned char pixel[4] = {0};
    ReadPixels(width / 2, height / 2, 1, 1, 0x1908 /* RGBA */, 0x1401 /* unsigned byte */, pixel);
    if (reportFirstFrame) {
        struct timeval now;
        gettimeofday(&now, NULL);
        fprintf(stderr, "first frame at %lld.%06lld\n", (long long)now.tv_sec, (long long)now.tv_usec);
    }
    printf("centre pixel %u %u %u\n", pixel[0], pixel[1], pixel[2]);
    fflush(stdout);
    if (hold > 0) usleep((useconds_t)(hold * 1e6));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
