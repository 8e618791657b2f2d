// Physics: ray casts against box colliders, and rigid bodies stepped in the fixed step.
#pragma once

namespace engine {

class Engine;
class Scene;

class Physics {
public:
    explicit Physics(Engine& engine) : engine_(engine) {}
    // Takes the colliders' enabled flags as ray casts will see them this frame.
    void beginFrame(Scene& scene);
    // Applies forces and integrates bodies over one fixed step.
    void step(Scene& scene, float dt);

private:
    Engine& engine_;
};

}  // namespace engine
