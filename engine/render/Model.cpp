#include "engine/render/Model.h"

#include "engine/core/Transform.h"

#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

template <int N>
bool readFloats(const nlohmann::json& j, float* out) {
    if (!j.is_array() || j.size() != N) return false;
    for (int i = 0; i < N; ++i)
        if (!j[i].is_number()) return false;
    for (int i = 0; i < N; ++i) out[i] = j[i].get<float>();
    return true;
}

}  // namespace

std::optional<Model> loadModel(const std::filesystem::path& file, std::vector<std::string>& errors) {
    const std::string where = file.filename().string();
    std::ifstream in(file);
    if (!in) {
        errors.push_back(where + ": cannot read the model file");
        return std::nullopt;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        errors.push_back(where + ": not valid JSON");
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("parts") || !doc["parts"].is_array()) {
        errors.push_back(where + ": expected {\"parts\": [PART, ...]}");
        return std::nullopt;
    }

    Model model;
    model.name = file.stem().string();
    const std::size_t errorsBefore = errors.size();
    const auto& parts = doc["parts"];
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string at = where + ": parts[" + std::to_string(i) + "]";
        const auto& p = parts[i];
        if (!p.is_object()) {
            errors.push_back(at + ": expected a part {\"mesh\": NAME, ...}");
            continue;
        }
        ModelPart part;
        glm::vec3 position(0), euler(0), scale(1);
        bool hasMesh = false;
        for (auto& [key, value] : p.items()) {
            bool ok = true;
            if (key == "mesh") {
                hasMesh = true;
                ok = value.is_string() && meshByName(value.get<std::string>());
                if (ok) {
                    part.meshName = value.get<std::string>();
                    part.mesh = meshByName(part.meshName);
                } else {
                    errors.push_back(at + ".mesh: expected a primitive mesh name, found " + value.dump());
                    continue;
                }
            } else if (key == "position") {
                ok = readFloats<3>(value, &position.x);
            } else if (key == "rotation") {
                ok = readFloats<3>(value, &euler.x);
            } else if (key == "scale") {
                ok = readFloats<3>(value, &scale.x);
            } else if (key == "color") {
                ok = readFloats<4>(value, &part.color.x);
            } else {
                errors.push_back(at + ": expected mesh, position, rotation, scale or color, found \"" + key + "\"");
                continue;
            }
            if (!ok) errors.push_back(at + "." + key + ": expected an array of " + (key == "color" ? "4" : "3") +
                                      " numbers, found " + value.dump());
        }
        if (!hasMesh) errors.push_back(at + ": expected a \"mesh\", found none");
        part.transform = glm::translate(glm::mat4(1), position) * glm::mat4_cast(eulerToQuat(euler)) *
                         glm::scale(glm::mat4(1), scale);
        model.parts.push_back(std::move(part));
    }
    if (errors.size() != errorsBefore) return std::nullopt;
    return model;
}

const Model* modelByName(const std::filesystem::path& assetsDir, const std::string& name,
                         std::vector<std::string>* errors) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::unique_ptr<Model>> cache;
    // A name is a file in Models/, never a path elsewhere.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return nullptr;
    std::filesystem::path file = assetsDir / "Models" / (name + ".json");
    std::lock_guard lock(mutex);
    auto it = cache.find(file);
    if (it != cache.end()) return it->second.get();
    std::vector<std::string> found;
    auto model = loadModel(file, found);
    if (errors) errors->insert(errors->end(), found.begin(), found.end());
    auto& slot = cache[file];
    if (model) slot = std::make_unique<Model>(std::move(*model));
    return slot.get();
}

}  // namespace engine
