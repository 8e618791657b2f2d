// Sound on a floor context: a mixer with no device, found by the sources as the runtime's is,
// and advanced where the frame loop advances it (after the due calls).
#pragma once

#include "engine/audio/AudioMixer.h"
#include "support/FloorContext.h"

namespace test {

class AudioRun : public FloorContext {
public:
    explicit AudioRun(engine::EngineConfig config = {}) : FloorContext(std::move(config)) {
        mixer_.setAssetsDir(this->config().assetsDir);
        provide(mixer_);
        afterCalls = [this](double dt) { mixer_.advance(dt); };
    }
    ~AudioRun() override { endScene(); }
    engine::AudioMixer& audio() { return mixer_; }

private:
    engine::AudioMixer mixer_;
};

}  // namespace test
