#include "engine/services/Services.h"

namespace engine {

void Services::poll() {}
void Services::shutdown() {}

}  // namespace engine
