/*
 * Builds and throws the error for use of an empty Ref, and keeps one shared copy of each label.
 */
#include "engine/core/Ref.h"

#include <mutex>
#include <unordered_set>

namespace engine {

const std::string* internLabel(const std::string& label) {
    static std::mutex mutex;
    static std::unordered_set<std::string> labels;
    std::lock_guard<std::mutex> lock(mutex);
    // Set elements keep their address when the set grows, so the pointer stays valid and equal
    // labels share it.
    return &*labels.insert(label).first;
}

void throwMissingReference(const std::string* label, const char* typeName,
                           const HandleBlock* block) {
    std::string what = label ? *label + " (" + typeName + ")" : std::string("a ") + typeName;
    if (block && !block->description.empty())
        what += ": " + block->description + " has been destroyed";
    else if (block)
        what += " has been destroyed";
    else
        what += " is not set";
    throw MissingReference(what);
}

}  // namespace engine
