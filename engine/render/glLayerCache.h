// The control layer's opaque regions kept as pixels between frames: a bar (an opaque rect of
// the layer) and every image and text drawn on it look the same whatever the views behind
// them show, so they are drawn once into a texture and copied into the frame while nothing
// on them changes; what changes on one (the counter, a glowing button) is drawn again within
// its own pixels. A software rasterizer copies a region at memory speed where drawing its
// texels costs many times that. Internal to engine/render/gl*.
#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace engine::glpass {

struct LayerRegion {
    glm::ivec4 box{0};         // framebuffer pixels: x0, y0, x1, y1 (exclusive)
    glm::ivec2 at{0};          // its lower left corner in the cache texture
    std::vector<float> quads;  // the vertices it was drawn from: its rect, then what lies on it
};

struct LayerCache {
    unsigned texture = 0, framebuffer = 0;
    int width = 0, height = 0;  // the texture's
    bool tried = false;         // made or found unusable
    bool usable = false;        // else the layer is drawn as it is, every frame
    std::vector<LayerRegion> regions;
    unsigned atlases[2] = {0, 0};  // the glyph and image textures the regions were drawn from
    long pixelsDrawn = 0;       // drawn into the cache last frame
    long pixelsCopied = 0;      // copied from it into the frame last frame
};

}  // namespace engine::glpass
