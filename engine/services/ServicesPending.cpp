// Placeholder until the services module lands; removed with it.
#include "engine/services/Services.h"
#include "engine/services/Analytics.h"
namespace engine {
Services::Services(Engine& engine) : engine_(engine) {}
Services::~Services() = default;
void Services::poll() {}
void Services::shutdown() {}
Analytics::~Analytics() = default;
}  // namespace engine
