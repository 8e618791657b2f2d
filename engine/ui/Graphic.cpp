/*
 * Marks the object's layout as changed when an attached graphic is switched.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/Controls.h"

namespace engine {

void Graphic::setEnabled(bool enabled) {
    Component::setEnabled(enabled);
    if (attached()) gameObject().layoutChanged();
}

}  // namespace engine
