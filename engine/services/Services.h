// Services: the analytics and install-attribution clients.
#pragma once

namespace engine {

class Engine;

class Services {
public:
    explicit Services(Engine& engine) : engine_(engine) {}
    // Main-thread work each frame (completions from worker threads).
    void poll();
    void shutdown();

private:
    Engine& engine_;
};

}  // namespace engine
