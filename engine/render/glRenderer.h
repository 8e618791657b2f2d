// GlRenderer: draws a frame of the engine with GL ES 3.0 (or desktop GL 3.3 core).
//
// Cameras by depth, each into its viewport (cleared to its background colour; views side
// by side with one background share one clear of the screen; with setSharedViews, two views
// that agree draw what they show alike once and copy it into both, glSharedViews.cpp): meshes
// lit by the scene's
// first light plus a sky/ground ambient, material emission added (a model of Assets/Models
// shows its vertex colours times its material's colour, at the level of detail its size on
// screen asks for, engine/render/Lod.h; a pulsing material glows with a rim and outline);
// opaque meshes first (nearest batch first), then see-through ones, then the found objects;
// then the sprites as blended, unlit quads; then the on-screen controls in draw order. Each
// pass is a file of its own: glViewPass, glStaticMerge, glSharedViews, glHighlightPass,
// glSpritePass, glControlPass, glTextPanelPass, glReadBack. Each view's still, plainly lit
// props are merged into one mesh and drawn in one call (glStaticMerge); the rest are batched
// by instancing, one draw call per mesh per camera, whatever the number of objects (one more
// for a highlight's outline); the sprites are one more per camera and the controls two in
// all (opaque rects, then the rest over them, ordered by depth).
// Sprites and images sample one atlas of the PNG images they name.
// Needs a current GL context for init(), render() and readPixels().
#pragma once

#include "engine/render/SunLight.h"
#include "engine/render/ViewPairing.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

class Camera;
class Context;
class Scene;
class GlFont;
class GlImages;
class RectTransform;
class Scene;
struct Mesh;
namespace glpass {
struct LayerCache;
}
struct Model;

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();  // frees GL objects: the context must still be current
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Loads GL functions from the current context, builds shaders; false with `why`.
    bool init(std::string& why);
    // The CPU side of the next frame, with no GL context needed (nor touched: init may run
    // on another thread meanwhile): the images its visible sprites and controls name are
    // read and decoded, so that the first frame, which a player waits on, only uploads them.
    void prepare(Context& engine);
    // Draws the engine's scene into the bound framebuffer of `width` x `height` pixels.
    void render(Context& engine, int width, int height);
    // Waits until the frame's queued work is done, as a window's swap does. Frames that are
    // never swapped (offscreen) must call it: the software driver otherwise keeps every
    // frame's commands and buffers, and memory grows with each frame.
    void finishFrame() const;
    // The framebuffer's pixels, RGBA, top row first (as PNG files store them).
    std::vector<std::uint8_t> readPixels(int width, int height) const;
    // Rows [first, first + count) of a `width` x `height` framebuffer, counted from the top,
    // into `rgba` (width * 4 bytes a row), top first: a screenshot a strip at a time.
    bool readRows(int width, int height, int first, int count, std::uint8_t* rgba) const;
    int drawCallsLastFrame() const { return drawCalls_; }
    // The passes of a frame, in the order they draw (the views' meshes and each view's found
    // objects and sprites take turns, camera by camera).
    enum class Pass { Views, Highlights, Sprites, Controls, Overlay, ReadBack };
    static constexpr int kPassCount = 6;
    static const char* passName(Pass pass);
    // With timing on, each pass waits for its GL work to be done, so that its time is its
    // own (the frame as a whole runs slower); for the benchmarks. Seconds of the last frame.
    void setPassTiming(bool on) { passTiming_ = on; }
    double passSecondsLastFrame(Pass pass) const { return passSeconds_[static_cast<int>(pass)]; }
    // Whether two agreeing views draw what they show alike once and copy it (off by default:
    // on Mesa's software renderer the copy waits for the shared draw to finish, and that
    // costs about what the vertex work it spares saves; bench/ measures both).
    void setSharedViews(bool on) { sharedViews_ = on; }
    // Whether each view's still, plainly lit props are merged into one mesh and drawn in one
    // call (on by default; off, every batch draws its own, to the same picture).
    void setMergeStill(bool on) { mergeStill_ = on; }
    // Instances drawn once for two views last frame, and copied (see drawSharedViews).
    int sharedInstancesLastFrame() const { return sharedInstancesLastFrame_; }
    // Triangles of the meshes drawn last frame, their outlines and the sprites left out.
    long meshTrianglesLastFrame() const { return meshTriangles_; }
    // The control layer's opaque regions (a bar and what lies on it) drawn once and copied
    // into each frame while nothing on them changes (engine/render/glLayerCache.h); on by
    // default. Off, the layer is drawn whole every frame, to the same pixels.
    void setLayerCache(bool on) { layerCacheOn_ = on; }
    // Hands the queued meshes to the rasterizer every `draws` mesh draws (0, the default: once
    // a frame, when it is read or shown). For a software rasterizer behind a browser: its
    // threads start on the first part of a frame while the rest is still being submitted, and
    // the memory a part is binned into is freed and reused while still mapped, where a whole
    // frame's worth goes back to the system and is faulted in again the next frame. On a GPU
    // (a phone's tiler above all) and on SwiftShader flushing mid-frame costs: leave it off there.
    void setFlushEveryDraws(int draws) { flushEveryDraws_ = draws > 0 ? draws : 0; }
    // Pixels of the layer drawn into its cache, and copied from it, last frame.
    long layerPixelsDrawnLastFrame() const;
    long layerPixelsCopiedLastFrame() const;
    // Lines of text over a dark band at the top (or bottom) left of the frame, after
    // render(): the debug overlay's and a reload error's. Counts no draw calls.
    void drawTextPanel(const std::vector<std::string>& lines, const glm::vec4& color, int width, int height, bool atTop);
    // Fills the frame with one card: `lines` centred on `background` in the game's font (from
    // the engine's assets), and nothing else: the card that asks to turn the phone sideways
    // (engine/render/glCard.cpp).
    void drawCard(Context& engine, const std::vector<std::string>& lines, const glm::vec4& background,
                  const glm::vec4& color, int width, int height);

private:
    // Which rule of Lod.h picks a mesh's level: the primitives' levels are cut to an error
    // bound, the models' to a share of their triangles.
    enum class LodRule { ErrorBound, ModelSizes };
    struct GpuMesh {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
        int indexCount = 0;
        float radius = 0;  // bounding sphere about the mesh's origin
        LodRule rule = LodRule::ErrorBound;
        float lodSize = 0;  // the size, unscaled, its level is chosen by
        std::vector<std::unique_ptr<GpuMesh>> lods;  // coarser levels of detail, as Mesh::lods
        const Mesh* source = nullptr;  // what it was made from (kept for the process), if a mesh
        int levelCount() const { return 1 + static_cast<int>(lods.size()); }
        GpuMesh& level(int k) { return k <= 0 ? *this : *lods[static_cast<std::size_t>(k) - 1]; }
    };
    // Instances of one mesh drawn alike. Meshes are drawn one-sided (back faces culled); a
    // mirrored transform turns its triangles around, so mirrored instances batch apart.
    enum class Faces { Front, FrontMirrored, Both };
    // An instance a camera sees: which, at which level of detail, the least depth of its
    // bounds along the camera's forward and the depth of its centre; a backdrop (the ground,
    // the sea, a stage's side: larger than the view) is drawn after the props it lies under.
    struct Seen {
        int index = 0, level = 0;
        float near = 0, depth = 0;
        bool backdrop = false;
    };
    // A batch's instances as a frame draws them: what each of two views sees, what they share
    // (drawn once, in the first, and copied) and what each draws of its own. A view drawn whole
    // draws its own list, which is all it sees.
    enum List { SeenFirst, SeenSecond, Shared, OwnFirst, OwnSecond, kLists };
    struct Batch {
        GpuMesh* mesh = nullptr;
        Faces faces = Faces::Front;
        bool highlight = false;  // a pulsing material: drawn with an outline first
        bool blended = false;    // see-through: drawn after the opaque batches, blended
        std::vector<float> instances;  // kInstanceFloats per instance
        std::vector<glm::vec4> bounds;  // world bounding sphere per instance (centre, radius)
        std::vector<std::vector<float>> visible;  // the instances of a draw, by level of detail
        int count = 0;
        std::vector<Seen> lists[kLists];
        std::vector<Seen> part;  // the props or the backdrops of a list, as one draw takes them
        std::vector<const void*> owners;  // the renderer of each instance
    };
    // A view's still instances merged into one mesh (glStaticMerge.cpp).
    struct StillState {
        const GpuMesh* level = nullptr;
        std::array<float, 34> instance{};
        int frames = 0;       // frames it has been drawn unchanged
        unsigned seen = 0;    // the frame it was last drawn
    };
    struct MergedView {
        std::map<const void*, StillState> still;  // by renderer
        std::vector<const void*> built, pending;  // the merged set (renderer, level), built and waiting
        GpuMesh* mesh = nullptr;                  // world positions and lit colours (glStaticMerge.cpp)
        SunLight builtLight, lastLight;           // the light it was lit by; last frame's
        glm::mat4 viewProj{1};                    // this frame's camera
        unsigned frame = 0;                       // the frame it was last drawn
    };
    struct Candidate {
        std::size_t batch = 0;
        Seen seen;
    };
    // A camera as the views pass draws it.
    struct View {
        Camera* camera = nullptr;
        glm::ivec4 viewport{0};  // x0, y0, x1, y1 in framebuffer pixels
        glm::mat4 view{1}, viewProj{1};
        float pixelsPerUnit = 0;
        float backdropPixels = 0;  // a bounding radius from which an instance is a backdrop
        glm::vec3 forward{0, 0, 1};
    };
    GpuMesh* uploadLevel(const Mesh& level);
    GpuMesh* gpuLevels(const void* key, const Mesh* const* levels, std::size_t count, LodRule rule, float lodSize);
    GpuMesh* gpuMeshNamed(Context& engine, const std::string& name);
    GpuMesh* makeGpuMesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices);
    GpuMesh* makeLitMesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices);
    // The instances of `b` inside the view's volume, each with the level of detail its size
    // on screen calls for, into `out`.
    void cullForCamera(Batch& b, const View& view, std::vector<Seen>& out);
    void freeMesh(GpuMesh& mesh);
    void drawOutline(const Batch& b, const GpuMesh& level, int count);
    void collectScene(Context& engine);
    static glm::ivec4 viewportPixels(const Camera& camera, int width, int height);
    static bool sharedBackground(const std::vector<Camera*>& cameras, const std::vector<glm::ivec4>& viewports,
                                 glm::vec4& background);
    void drawCamera(Camera& camera, const glm::ivec4& viewport, int width, int height, bool clear);
    static View viewOf(Camera& camera, const glm::ivec4& viewport);
    // Sets the view's viewport, scissor and the mesh program's uniforms (clearing first if
    // asked); false when nothing of the viewport is on screen.
    bool beginView(const View& view, int width, int height, bool clear);
    // Each batch's `list`: the opaque ones nearest first (`opaque`), then the see-through ones
    // and the found objects (`rest`).
    void drawLists(List list, bool opaque, bool rest);
    void drawInstances(Batch& b, const std::vector<Seen>& seen);
    // The view's still instances of `list` taken out of their batches and into merged_, when
    // merging spares draw calls (glStaticMerge.cpp).
    void mergeStill(const View& view, List list);
    void buildMerged(MergedView& mv, const SunLight& light);
    void drawMerged(const MergedView& mv);
    SunLight frameLight() const;
    void pruneMerged();
    void releaseMerged();
    // Two cameras that agree drawn as one: what both see alike drawn once into a target of a
    // viewport's size and copied into both, then each view's own (glSharedViews.cpp). False,
    // having drawn nothing, where they do not agree; the caller then draws each whole.
    bool drawSharedViews(Camera& first, Camera& second, const glm::ivec4& firstViewport, const glm::ivec4& secondViewport,
                         int width, int height);
    bool viewsAgree(const View& a, const View& b, int width, int height) const;
    void splitShared(const View& first, const View& second);
    void collectSprites(Scene& scene);
    void drawSprites(Camera& camera, const glm::mat4& viewProj);
    void bindTextures();  // both atlases, for the quad program
    // The control layer's quads built before the views (into controlQuads_), and the screen's
    // fade taken from them (glScreenFade.cpp); then drawn.
    void prepareControls(Context& engine, int width, int height);
    void drawControls(int width, int height);
    // Takes the see-through rects over the whole screen that end `quads` out of it, and gives
    // the fade they make (c drawn as c * a + rgb); kNoFade where there are none.
    static glm::vec4 takeScreenFade(std::vector<float>& quads, int width, int height);
    void setFadeUniforms(const glm::vec4& fade);
    void clearFade() {
        if (fade_ != glm::vec4(0, 0, 0, 1)) setFadeUniforms(fade_ = glm::vec4(0, 0, 0, 1));
    }
    glm::vec4 fadedBackground(const glm::vec4& c) const { return {glm::vec3(c) * fade_.a + glm::vec3(fade_), c.a}; }
    // The fade over pixels the layer's cache copied into the frame (drawn into it unfaded).
    void fadeCopiedPixels(const std::vector<glm::ivec4>& boxes, int width, int height);
    // The control layer's quads (images, sliders, text) into quads_.
    void buildControlQuads(Context& engine, const std::vector<RectTransform*>& controls, int width, int height);
    // Draws the cached regions among quads_ into the frame and takes them out of quads_.
    void drawLayerCache(int width, int height);
    void releaseLayerCache();
    void flushQuads();
    void flushLayeredQuads();
    void beginUiPass(int width, int height);
    void releaseGl();

    // Adds the time since the last mark to `pass`, when timing.
    void endPass(Pass pass) const;

    bool ready_ = false;
    bool passTiming_ = false;
    int flushEveryDraws_ = 0;
    mutable double passSeconds_[kPassCount] = {};
    mutable double passMark_ = 0;
    unsigned meshProgram_ = 0, imageProgram_ = 0, fontProgram_ = 0, solidProgram_ = 0;
    int uViewProj_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uGroundAmbient_ = -1;
    int uImageProjection_ = -1, uFontProjection_ = -1, uToCamera_ = -1, uPulse_ = -1;
    int uSolidProjection_ = -1;
    int uMeshFade_ = -1, uSolidFade_ = -1, uImageFade_ = -1, uFontFade_ = -1;
    int uInflate_ = -1, uOutline_ = -1, uOutlineColor_ = -1, uBandSplit_ = -1;
    std::map<const void*, std::unique_ptr<GpuMesh>> meshes_;  // by primitive or model
    std::vector<Batch> batches_;
    std::map<std::tuple<GpuMesh*, Faces, bool, bool>, std::size_t> batchIndex_;
    std::vector<std::size_t> drawOrder_;  // the batches of a draw, nearest first
    std::vector<float> nearestOf_;        // by batch: the nearest instance of the list drawn
    std::vector<float> backdropOf_;       // by batch: the nearest backdrop's centre, or +inf
    int framebufferSamples_ = 0;          // of the default framebuffer: a copy needs none
    bool sharedViews_ = false;
    bool mergeStill_ = true;
    unsigned renderFrame_ = 0;
    std::map<const Camera*, MergedView> mergedViews_;
    MergedView* merged_ = nullptr;  // the view's merged mesh, drawn first of the opaque ones
    List mergedList_ = OwnFirst;
    std::vector<Candidate> candidates_;
    std::vector<const void*> signature_;
    std::vector<std::pair<std::size_t, int>> drawKeys_;
    std::vector<char> mergedTake_;
    bool copyFailed_ = false;             // the views' copy was refused once: never tried again
    glm::ivec4 copyChecked_[2]{};         // the viewports a copy was seen to work between, and
    glm::ivec2 copyCheckedSize_{0};       // the framebuffer's size then
    // What two views share is drawn here, a viewport's size, and copied into both (GL ES
    // copies nothing within one framebuffer).
    unsigned sharedFramebuffer_ = 0, sharedColor_ = 0, sharedColorTexture_ = 0, sharedDepth_ = 0;
    bool flipY_ = false;  // drawing upside down, into the shared target: front faces turn
    glm::ivec2 sharedSize_{0};
    bool sharedTarget(int width, int height);  // makes it that size, bound; false if it cannot be
    void releaseSharedTarget();
    std::vector<ViewInstance> pairFirst_, pairSecond_;
    std::vector<char> paired_[2];
    int sharedInstancesLastFrame_ = 0;
    unsigned uiVao_ = 0, uiBuffer_ = 0;
    std::size_t uiCapacity_ = 0;
    std::vector<float> quads_;  // control-layer vertices
    std::vector<float> controlQuads_;  // the layer's, built before the views
    std::vector<glm::ivec4> copiedBoxes_;  // the layer cache's copies into this frame
    std::vector<float> layerRest_;         // the layer's quads the cache does not hold
    glm::vec4 fade_{0, 0, 0, 1};  // the frame's fade, folded into every program (glScreenFade.cpp)
    int uiWidth_ = 0, uiHeight_ = 0;  // the on-screen pass's framebuffer
    bool layerDrawn_ = false;  // an on-screen layer has ordered its rects in depth this frame
    std::vector<std::size_t> layerOrder_;  // quads_'s indices in the order they are drawn
    std::vector<float> ordered_;  // the same, opaque solid rects first, as uploaded
    std::unique_ptr<glpass::LayerCache> layerCache_;
    bool layerCacheOn_ = true;
    std::unique_ptr<GlFont> font_;
    std::unique_ptr<GlImages> images_;
    struct WorldSprite {
        glm::vec3 centre{0}, right{0}, up{0};  // the quad's half-spans are right/2 and up/2
        glm::vec2 scale{1};                    // world size, for a quad turned to the camera
        bool faceCamera = false;
        glm::vec4 color{1};
        glm::vec4 uv{0};  // u0, v0 (top), u1, v1
    };
    std::vector<WorldSprite> sprites_;
    std::vector<std::pair<float, std::size_t>> order_;  // this camera's sprites, by depth
    float pulse_ = 0;
    bool fontTried_ = false;
    int drawCalls_ = 0;
    long meshTriangles_ = 0;
    // The frame's light, shared by every camera.
    float lightDir_[3] = {0, 0, 1}, lightColor_[3] = {0, 0, 0}, ambient_[3] = {0.35f, 0.35f, 0.4f};
    float groundAmbient_[3] = {0.35f, 0.35f, 0.4f};
    // Models by mesh name as first looked up (nullptr: none, reported once). The library
    // keeps them for the process, so the pointers stay valid.
    std::map<std::string, const Model*> models_;
};

}  // namespace engine
