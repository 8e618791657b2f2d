/*
 * Logs the object's position, once with a suffix on its first frame and again on each update, and
 * moves nothing in the scene; the registration covers three floats.
 */
#include "Script/Sdirection.h"

#include "engine/core/Context.h"
#include "engine/core/LogText.h"
#include "engine/core/TypeRegistry.h"

void Sdirection::Start() {
    engine().log().debug(engine::vectorText(transform().position()) + "start");
    z = 58;
}

void Sdirection::Update() { engine().log().debug(engine::vectorText(transform().position())); }

void Sdirection::describe(engine::TypeBuilder<Sdirection>& type) {
    type.state("x", &Sdirection::x).state("y", &Sdirection::y).state("z", &Sdirection::z);
}

SPOTFAKE_REGISTER(Sdirection)
