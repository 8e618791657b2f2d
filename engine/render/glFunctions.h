// The GL entry points the renderer uses, loaded at run time from the current context.
// Nothing links a GL library: the same code runs on GL ES 3.0 (GLX or EGL), desktop GL
// 3.3 core and WebGL 2. Call them as gl::Clear(...), gl::DrawArrays(...).
#pragma once

// In the browser the GL functions are WebGL 2 calls linked in directly, so the loader
// takes their addresses instead of asking a context for them.
#ifndef GL_GLES_PROTOTYPES
#ifdef __EMSCRIPTEN__
#define GL_GLES_PROTOTYPES 1
#else
// With 0 the GLES header declares the PFNGL...PROC pointer types and the constants but no gl...
// functions, so no code can call one directly and need a GL library at link time. The browser
// branch needs 1 because the loader there takes the address of each function, which must be
// declared first. Either value has to be set before the include below: the header reads it once,
// and its include guard makes a later inclusion do nothing. The outer #ifndef leaves a value set
// by the build or an earlier header as it is.
#define GL_GLES_PROTOTYPES 0
#endif
#endif
#include <GLES3/gl3.h>

#include <string>

namespace engine::gl {

// The single list behind the declarations, the definitions and the loading, so the three cannot
// drift apart. An entry gives the pointer type and the function's name without its gl prefix,
// which the loader puts back: X(PFNGLCLEARPROC, Clear) looks up "glClear". To add a function, add
// one line here, with a type that matches it, since the loader casts the address without checking
// the signature. No entry is optional: load() fails on a platform that lacks one. Each line but
// the last ends in a backslash, with nothing after it, or the macro is cut short.
#define SPOTFAKE_GL_FUNCTIONS(X)                                                          \
    X(PFNGLGETSTRINGPROC, GetString)                                                      \
    X(PFNGLGETERRORPROC, GetError)                                                        \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                  \
    X(PFNGLVIEWPORTPROC, Viewport)                                                        \
    X(PFNGLSCISSORPROC, Scissor)                                                          \
    X(PFNGLENABLEPROC, Enable)                                                            \
    X(PFNGLDISABLEPROC, Disable)                                                          \
    X(PFNGLCULLFACEPROC, CullFace)                                                        \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                      \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                    \
    X(PFNGLCLEARPROC, Clear)                                                              \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                      \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                      \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                      \
    X(PFNGLDEPTHRANGEFPROC, DepthRangef)                                                  \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                              \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                  \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                        \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                              \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                    \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                  \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                      \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                              \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                    \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                    \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                        \
    X(PFNGLUNIFORM2FVPROC, Uniform2fv)                                                    \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                                    \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                    \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                      \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                      \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                    \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                              \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                    \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                          \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                    \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                          \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                          \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                  \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                  \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                    \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                              \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                  \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                            \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                  \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                    \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                              \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                              \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                              \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                  \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                    \
    X(PFNGLFINISHPROC, Finish)                                                            \
    X(PFNGLFLUSHPROC, Flush)                                                              \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                          \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                          \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                          \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                    \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                          \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                            \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                        \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                  \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                        \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)

// Only declares: with extern, the files that include this header share the one pointer defined in
// glFunctions.cpp, where a plain definition here would give each its own copy and clash at link
// time. The short names live in engine::gl, so callers write the gl:: prefix, and common words
// such as Clear, Enable or Finish stay out of the enclosing namespace. The helper macro is dropped
// right after use, so it does not reach the including files.
#define SPOTFAKE_GL_DECLARE(type, name) extern type name;
// Expands to lines such as `extern PFNGLCLEARPROC Clear;`, so gl::Clear(mask) is a call through a
// pointer, though it reads like a plain function. Nothing checks the pointer at the call: before
// load() has succeeded it may be null, and calling it is undefined behaviour. There is one set of
// pointers for the whole program, not one per context. On some platforms an address holds only for
// the context it was asked from, so after making a different context current, run load() again
// before drawing with it.
SPOTFAKE_GL_FUNCTIONS(SPOTFAKE_GL_DECLARE)
#undef SPOTFAKE_GL_DECLARE

// Loads every entry point from the current context. On failure `why` names the first
// missing function.
bool load(std::string& why);
// Whether the current context is GL ES (else desktop GL core); valid after load().
bool isEs();
// A new 2D texture, bound, that samples linearly and clamps at its edges: an atlas.
GLuint newAtlasTexture();

}  // namespace engine::gl
