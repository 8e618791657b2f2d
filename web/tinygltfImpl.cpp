// The glTF reader's implementation for the browser build. The desktop links Debian's
// library; the browser compiles the same header here, without its image codecs: the game's
// models carry vertex colours, never images.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
