// Time: the clocks scripts read. Inside FixedUpdate, deltaTime is the fixed step.
#pragma once

namespace engine {

struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;
    static constexpr int kMaxFixedStepsPerFrame = 17;  // about kMaxDeltaTime of steps

    float deltaTime = 0;         // this frame's step (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0; // this frame's step, always
    float fixedDeltaTime = kFixedDeltaTime;
    double time = 0;                  // game time since start, at the start of this frame
    double timeSinceLevelLoad = 0;    // game time since the active scene was loaded
    double realtimeSinceStartup = 0;  // the run's clock (simulated when headless)
    long frameCount = 0;
};

}  // namespace engine
