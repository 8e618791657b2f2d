#include "Script/Lightmove.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

void Lightmove::Start() {
    rb = gameObject().getComponent<engine::Rigidbody>();
    rb.setLabel(engine::internLabel("rb"));
    engine::Random& random = engine().random();
    currentForce = random.range(minForce, maxForce);
    // One value for x and z: the sideways push lies on the diagonal.
    float r = random.range(minX, maxX);
    ran = glm::vec3(r, 1, r);
    Invoke("Erase", 6);
}

void Lightmove::FixedUpdate() {
    rb->addForce(ran * currentForce);
    currentForce += acceleration * engine().time().deltaTime;
    // Tested before the step: the scale ends at most one step below 0.
    glm::vec3 scale = transform().localScale();
    if (scale.x >= 0) transform().setLocalScale(scale - glm::vec3(maxX * 0.006f));
}

void Lightmove::Erase() { scene().destroy(gameObject()); }

void Lightmove::describe(engine::TypeBuilder<Lightmove>& type) {
    type.field("minForce", &Lightmove::minForce)
        .field("maxForce", &Lightmove::maxForce)
        .state("minX", &Lightmove::minX)
        .state("maxX", &Lightmove::maxX)
        .field("acceleration", &Lightmove::acceleration)
        .state("ran", &Lightmove::ran)
        .state("rb", &Lightmove::rb)
        .state("currentForce", &Lightmove::currentForce)
        .op("Erase", &Lightmove::Erase);
}

SPOTFAKE_REGISTER(Lightmove)
