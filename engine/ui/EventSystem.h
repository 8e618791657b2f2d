// EventSystem: runs the on-screen controls' pointer handling each frame, before scripts.
#pragma once

namespace engine {

class Engine;

class EventSystem {
public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}
    void process();

private:
    Engine& engine_;
};

}  // namespace engine
