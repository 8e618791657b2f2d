/*
 * Puts failures met through Context into words: a logic_error for a required subsystem the run
 * lacks, and an error line for an exception thrown by a hook under guard.
 */
#include "engine/core/Context.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <stdexcept>

namespace engine {

void Context::throwNoSubsystem(const std::type_info& type) {
    // name() is implementation-defined and may be mangled.
    throw std::logic_error(std::string("this run has no subsystem ") + type.name());
}

void Context::reportHookError(Component& component, const char* hook, const std::exception& e) {
    std::string where = std::string(component.typeName()) + "." + hook + " on " + component.gameObject().describe();
    if (dynamic_cast<const MissingReference*>(&e))
        log().error("MissingReference in " + where + ": " + e.what());
    else
        log().error("error in " + where + ": " + e.what());
}

}  // namespace engine
