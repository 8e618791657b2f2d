/*
 * Turns a glTF binary file into a Model and keeps every result for later callers. The path runs
 * from modelByName, which looks in its cache, to loadModel, which reads the bytes, has tinygltf
 * parse them and hands each primitive to addPrimitive, which pulls its attributes through
 * readFloats and readIndices. Those two get their pointers from accessorBytes, the place where
 * offsets, strides and counts from the file are held against the buffer's real size. Failures
 * travel back up as a `why` text, to which loadModel adds the file, mesh and primitive. The cache
 * and its mutex are the only state that outlives a call.
 */
#include "engine/render/Model.h"

#include "engine/core/AssetFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tiny_gltf.h>

namespace engine {

namespace {

// Where an accessor's elements lie: the first element's bytes and the stride between
// elements, checked to fit inside its buffer; nullptr with `why` otherwise. `label` names the
// accessor in the error ("accessor", "index accessor").
const unsigned char* accessorBytes(const tinygltf::Model& m, const tinygltf::Accessor& a, int index,
                                   std::size_t elementSize, const char* label, std::size_t& stride,
                                   std::string& why) {
    // glTF lets an accessor go without a buffer view, but such an accessor is refused here, since
    // there are no bytes to point at.
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
        why = std::string(label) + " " + std::to_string(index) + " has no buffer view";
        return nullptr;
    }
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
        why = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
        return nullptr;
    }
    const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    auto pastEnd = [&] {
        why = std::string(label) + " " + std::to_string(index) + " reaches past the end of its buffer";
        return nullptr;
    };
    // Every sum below is checked before it is made: a count or an offset read from a damaged
    // file may be near 2^64, and a sum that wraps round would pass.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) return pastEnd();
    // A stride of 0 in the file means tightly packed elements, so three floats then step by 12
    // bytes. Callers pass an element size of at least 1, which keeps the stride above zero for the
    // division below.
    stride = v.byteStride ? v.byteStride : elementSize;
    if (stride < elementSize) {
        why = "buffer view " + std::to_string(a.bufferView) + " has a stride of " + std::to_string(stride) +
              " bytes, less than the " + std::to_string(elementSize) + "-byte elements of " + label + " " +
              std::to_string(index);
        return nullptr;
    }
    if (a.count > 0) {
        if (a.byteOffset > v.byteLength || elementSize > v.byteLength - a.byteOffset) return pastEnd();
        // With 48 bytes of view, no offset and 12-byte elements at stride 12, room is 36: a count
        // of 4 passes (3 > 3 is false) and a count of 5 fails (4 > 3). The last element needs only
        // its own size after its start, not a whole stride, so interleaved data may end right
        // after it.
        const std::size_t room = v.byteLength - a.byteOffset - elementSize;  // after the first element
        if (a.count - 1 > room / stride) return pastEnd();
    }
    return data.data() + v.byteOffset + a.byteOffset;
}

// An accessor's elements as floats, `want` components each (missing ones read as `fill`);
// false with `why` when it does not fit its buffer or holds another kind of data.
bool readFloats(const tinygltf::Model& m, int index, int want, float fill, std::vector<float>& out, std::string& why) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
        why = "accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    const int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    // Integer components are taken only when flagged as normalised, because the loop below scales
    // them to 0..1. Floats pass through unscaled.
    const bool typeOk = a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                        (a.normalized && (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                          a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT));
    // For a `want` of 3 the element must have exactly three components. For a `want` of 4 a
    // shorter element is let in, so an RGB colour leaves its alpha at `fill`. Sparse accessors are
    // refused because the loop below reads the base buffer alone and would miss their replaced
    // values.
    if (!typeOk || comps < 1 || comps > 4 || comps > want + 1 || (want < 4 && comps != want) || a.sparse.isSparse) {
        why = "accessor " + std::to_string(index) + " holds " + std::to_string(comps) +
              "-component elements of component type " + std::to_string(a.componentType) + ", not the floats expected";
        return false;
    }
    std::size_t stride = 0;
    const unsigned char* base =
        accessorBytes(m, a, index, static_cast<std::size_t>(comps * size), "accessor", stride, why);
    if (!base) return false;
    // Comes after accessorBytes, which has tied the count to the bytes really present, so a
    // damaged count cannot ask for a huge allocation here.
    out.assign(a.count * static_cast<std::size_t>(want), fill);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = base + i * stride;
        for (int c = 0; c < comps; ++c) {
            float f;
            if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
                // Copied rather than read through a float pointer, as nothing above checks that
                // the offset and stride keep the element aligned.
                std::memcpy(&f, p + c * 4, 4);
            } else if (size == 1) {
                f = p[c] / 255.0f;
            } else {
                std::uint16_t s;
                std::memcpy(&s, p + c * 2, 2);
                f = s / 65535.0f;
            }
            out[i * static_cast<std::size_t>(want) + static_cast<std::size_t>(c)] = f;
        }
    }
    return true;
}

// Widens an accessor's 8, 16 or 32-bit indices to 32 bits. The values are not compared with any
// vertex count here; addPrimitive does that once it knows how many positions there are.
bool readIndices(const tinygltf::Model& m, int index, std::vector<std::uint32_t>& out, std::string& why) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
        why = "index accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    const bool typeOk = a.type == TINYGLTF_TYPE_SCALAR && (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                                           a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                                                           a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    if (!typeOk || a.sparse.isSparse) {
        why = "index accessor " + std::to_string(index) + " is not unsigned scalars in a buffer view";
        return false;
    }
    std::size_t stride = 0;
    const unsigned char* base = accessorBytes(m, a, index, static_cast<std::size_t>(size), "index accessor", stride, why);
    if (!base) return false;
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = base + i * stride;
        if (size == 1) {
            out[i] = *p;
        } else if (size == 2) {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            out[i] = s;
        } else {
            std::memcpy(&out[i], p, 4);
        }
    }
    return true;
}

// A colour as bytes, each channel clamped to 0..1 as it is drawn: a channel the file holds as
// a normalised byte comes back as the very byte.
glm::u8vec4 colorBytes(const float* c) {
    glm::u8vec4 out;
    for (int k = 0; k < 4; ++k) {
        const float v = c[k] > 0 ? std::min(c[k], 1.0f) : 0.0f;  // NaN too is 0
        // Rounds to the nearest byte instead of cutting off: byte 128 is read as 128 / 255, and
        // the product may land a hair under 128, which truncation would turn into 127. A float of
        // 0.5 gives 127.5 and becomes 128.
        out[k] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
    }
    return out;
}

// Appends one primitive's triangles to `mesh`; false with `why`.
bool addPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& prim, Mesh& mesh, std::string& why) {
    // tinygltf uses -1 for a mode that was not set, and glTF's default mode is triangles.
    // Everything that can fail in this method comes before the first append, so a false return
    // leaves `mesh` as it was.
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
        why = "draws mode " + std::to_string(prim.mode) + ", not triangles";
        return false;
    }
    auto attr = [&](const char* name) {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    if (attr("POSITION") < 0) {
        why = "has no POSITION";
        return false;
    }
    std::vector<float> pos, nrm, col;
    if (!readFloats(m, attr("POSITION"), 3, 0, pos, why)) return false;
    const bool flat = attr("NORMAL") < 0;
    if (!flat && !readFloats(m, attr("NORMAL"), 3, 0, nrm, why)) return false;
    const std::size_t count = pos.size() / 3;
    // The loops below use one index for all attributes, so every table must be as long as the
    // positions.
    if (!flat && nrm.size() != pos.size()) {
        why = "has " + std::to_string(nrm.size() / 3) + " normals for " + std::to_string(count) + " positions";
        return false;
    }
    if (attr("COLOR_0") >= 0) {
        if (!readFloats(m, attr("COLOR_0"), 4, 1, col, why)) return false;
        if (col.size() / 4 != count) {
            why = "has " + std::to_string(col.size() / 4) + " colours for " + std::to_string(count) + " positions";
            return false;
        }
    } else {
        // White for every vertex lets both paths below read `col` without asking whether the file
        // had colours, and keeps colorBytes level with positions when a coloured and an uncoloured
        // primitive are joined.
        col.assign(count * 4, 1.0f);
    }
    std::vector<std::uint32_t> idx;
    if (prim.indices >= 0) {
        if (!readIndices(m, prim.indices, idx, why)) return false;
    } else {
        // Without indices the vertices are taken in file order, three to a triangle.
        idx.resize(count);
        for (std::size_t i = 0; i < count; ++i) idx[i] = static_cast<std::uint32_t>(i);
    }
    if (idx.size() % 3 != 0) {
        why = "has " + std::to_string(idx.size()) + " indices, not whole triangles";
        return false;
    }
    // The code below uses these values unchecked to index `pos`, `col` and `remap`, so every one
    // must be proved in range first.
    for (std::uint32_t i : idx)
        if (i >= count) {
            why = "index " + std::to_string(i) + " is past its " + std::to_string(count) + " vertices";
            return false;
        }
    // Where this primitive's vertices start in the joined mesh, taken before any are appended. If
    // an earlier primitive left 8 vertices, this one's vertex 0 becomes index 8.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    if (flat) {
        // No normals: each face shaded flat with its own, so every triangle gets its own
        // corners. In the engine's left-handed space a front face's cross product points
        // away from its normal (see Mesh.h).
        for (std::size_t t = 0; t < idx.size(); t += 3) {
            glm::vec3 p[3];
            for (int k = 0; k < 3; ++k) {
                const float* q = &pos[idx[t + static_cast<std::size_t>(k)] * 3];
                p[k] = glm::vec3(q[0], q[1], -q[2]);
            }
            // The file's triangle (0,0,0), (1,0,0), (0,1,0) faces +Z there, so it must face -Z
            // here. Its cross product is (0,0,1), and the minus sign gives (0,0,-1). A triangle
            // with no area has a zero cross product, which normalize would turn into NaN, so it
            // gets the up vector instead.
            glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
            n = glm::length(n) > 0 ? -glm::normalize(n) : glm::vec3(0, 1, 0);
            // Corners are never shared, so index i is vertex i and belongs to triangle i / 3 as
            // long as all the mesh's primitives are flat. loadModel relies on this when it folds
            // the three equal normals into one.
            for (int k = 0; k < 3; ++k) {
                const float* c = &col[idx[t + static_cast<std::size_t>(k)] * 4];
                mesh.indices.push_back(static_cast<std::uint32_t>(mesh.positions.size()));
                mesh.positions.push_back(p[k]);
                mesh.vertexNormals.push_back(n);
                mesh.colorBytes.push_back(colorBytes(c));
            }
        }
        return true;
    }
    // The levels of a file share one vertex table, and a coarser level uses only part of
    // it: each mesh keeps the vertices its own triangles use, in the table's order.
    constexpr std::uint32_t kUnused = 0xFFFFFFFFu;
    std::vector<std::uint32_t> remap(count, kUnused);
    // The first pass only marks used vertices, the second numbers them in table order. With 5
    // vertices and indices 4, 2, 0 the table becomes 0, unused, 1, unused, 2, `kept` ends at 3 and
    // the triangle is written as 2, 1, 0.
    for (std::uint32_t i : idx) remap[i] = 0;
    std::uint32_t kept = 0;
    for (std::uint32_t& r : remap)
        if (r != kUnused) r = kept++;
    mesh.positions.reserve(mesh.positions.size() + kept);
    mesh.vertexNormals.reserve(mesh.vertexNormals.size() + kept);
    mesh.colorBytes.reserve(mesh.colorBytes.size() + kept);
    for (std::size_t i = 0; i < count; ++i) {
        if (remap[i] == kUnused) continue;
        const float* p = &pos[i * 3];
        const float* n = &nrm[i * 3];
        // Only Z changes sign; the corner order stays as in the file. The flip goes along with the
        // change of handedness, so swapping two corners as well would turn the faces inside out.
        mesh.positions.emplace_back(p[0], p[1], -p[2]);
        glm::vec3 normal(n[0], n[1], -n[2]);
        // Normalised again because Mesh promises unit length whatever the file holds; a zero
        // normal would become NaN, so it is replaced by up.
        mesh.vertexNormals.push_back(glm::length(normal) > 0 ? glm::normalize(normal) : glm::vec3(0, 1, 0));
        mesh.colorBytes.push_back(colorBytes(&col[i * 4]));
    }
    mesh.indices.reserve(mesh.indices.size() + idx.size());
    for (std::uint32_t i : idx) mesh.indices.push_back(base + remap[i]);
    return true;
}

}  // namespace

namespace {

// A model is one self-contained file: it reads no other file and holds no image.
bool refuseImage(tinygltf::Image*, const int, std::string* err, std::string*, int, int, const unsigned char*, int,
                 void*) {
    if (err) *err = "a model holds no images (its colours are vertex colours)";
    return false;
}
// Answers that no file exists, so a lookup of an outside file finds nothing, while keepPath hands
// back a path unexpanded.
bool refuseFileExists(const std::string&, void*) { return false; }
std::string keepPath(const std::string& path, void*) { return path; }
bool refuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err = "a model reads no other file (it names " + path + ")";
    return false;
}
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "a model writes no file";
    return false;
}

}  // namespace

// Builds the whole model in a local and returns it only at the end, so each early return drops
// whatever was read so far. Keeps no state between calls; modelByName does the caching.
std::optional<Model> loadModel(const std::filesystem::path& file, std::vector<std::string>& errors) {
    const std::string where = file.filename().string();
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(refuseImage, nullptr);
    // The callbacks are matched by position: exists, expand, read, write, then the user pointer.
    // They and the image loader must be set before the parse below, which is when they are called.
    reader.SetFsCallbacks({refuseFileExists, keepPath, refuseRead, refuseWrite, nullptr});
    tinygltf::Model doc;
    std::string err, warn;
    std::vector<std::uint8_t> bytes;
    std::string why;
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as missing. The
    // check for mesh names in Renderers.cpp searches errors for "cannot read" to tell a missing
    // model from a broken one, so that wording must stay in step with it.
    if (!std::filesystem::exists(file, ec)) {
        errors.push_back(where + ": cannot read the model file");
        return std::nullopt;
    }
    if (!readAssetFile(file, kMaxModelFileBytes, bytes, why)) {
        // Drops as many characters as the full path plus two from the front of `why`, since
        // `where` already names the file. The min matters because substr throws when its start
        // lies past the end of the text.
        errors.push_back(where + ": " + why.substr(std::min(why.size(), file.string().size() + 2)));
        return std::nullopt;
    }
    bool read = false;
    // An exception out of the parser is turned into an ordinary error line, so a damaged file ends
    // in a refusal like any other.
    try {
        read = reader.LoadBinaryFromMemory(&doc, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), "");
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!read) {
        errors.push_back(where + ": not a glTF binary model: " + (err.empty() ? "unreadable" : err));
        return std::nullopt;
    }
    // Together with the check for empty indices below, this guarantees that level 0 exists and has
    // at least one vertex, which the two front() calls at the end need.
    if (doc.meshes.empty()) {
        errors.push_back(where + ": holds no mesh");
        return std::nullopt;
    }
    Model model;
    model.name = file.stem().string();
    // Mesh i of the file becomes model.lods[i]. The levels sit side by side in the Model, and each
    // Mesh's own `lods` stays empty.
    for (std::size_t i = 0; i < doc.meshes.size(); ++i) {
        Mesh mesh;
        const auto& prims = doc.meshes[i].primitives;
        bool allFlat = true;
        for (std::size_t p = 0; p < prims.size(); ++p) {
            std::string why;
            if (prims[p].attributes.count("NORMAL")) allFlat = false;
            if (!addPrimitive(doc, prims[p], mesh, why)) {
                errors.push_back(where + ": mesh " + std::to_string(i) + " primitive " + std::to_string(p) + ": " + why);
                return std::nullopt;
            }
        }
        if (mesh.indices.empty()) {
            errors.push_back(where + ": mesh " + std::to_string(i) + " has no triangles");
            return std::nullopt;
        }
        // Kept for the whole run: no room spare.
        mesh.positions.shrink_to_fit();
        // Only when every primitive was flat: one with normals of its own shares vertices between
        // triangles, and then vertex i no longer belongs to triangle i / 3. For two flat
        // triangles, normals 0 and 3 are kept of six, and vertex 4 finds its normal at 4 / 3 = 1.
        if (allFlat) {  // one normal a triangle serves its three corners
            mesh.faceNormals.reserve(mesh.vertexNormals.size() / 3);
            for (std::size_t v = 0; v < mesh.vertexNormals.size(); v += 3) mesh.faceNormals.push_back(mesh.vertexNormals[v]);
            mesh.vertexNormals = {};
        }
        // Comes after the fold above, so the storage of the emptied normals can be released too.
        mesh.vertexNormals.shrink_to_fit();
        mesh.colorBytes.shrink_to_fit();
        mesh.indices.shrink_to_fit();
        model.lods.push_back(std::move(mesh));
    }
    const Mesh& full = model.lods.front();
    // Starts from a real vertex, not from zero, or a model lying away from the origin would have
    // the origin counted into its bounds. Vertices that no triangle uses were left out by
    // addPrimitive and do not widen them.
    model.boundsMin = model.boundsMax = full.positions.front();
    for (const glm::vec3& p : full.positions) {
        model.boundsMin = glm::min(model.boundsMin, p);
        model.boundsMax = glm::max(model.boundsMax, p);
    }
    return model;
}

// Gives a pointer that stays good for the rest of the run: entries are never erased or replaced,
// and each Model sits in its own allocation.
const Model* modelByName(const std::filesystem::path& assetsDir, const std::string& name,
                         std::vector<std::string>* errors) {
    static std::mutex mutex;
    // By the folder and the name as given: every renderer of a scene asks as it loads, and a
    // path built and compared part by part for each showed in a load's profile (4 %).
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<Model>, std::less<>> cache;
    // A name is a file in Models/, never a path elsewhere.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return nullptr;
    // Held through the load as well, so two threads asking for the same new name read the file
    // once; the price is that a request for another model waits too.
    std::lock_guard lock(mutex);
    std::pair<std::string, std::string> key{assetsDir.native(), name};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    std::vector<std::string> found;
    auto model = loadModel(assetsDir / "Models" / (name + ".glb"), found);
    if (errors) errors->insert(errors->end(), found.begin(), found.end());
    // The slot is made even when the load failed. Its null pointer is what later calls find, so a
    // bad file is not read again and its errors are not repeated.
    auto& slot = cache[std::move(key)];
    if (model) slot = std::make_unique<Model>(std::move(*model));
    return slot.get();
}

}  // namespace engine
