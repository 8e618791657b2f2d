// FloorContext: a Context for a floor's unit tests, standing on the ground floor alone: its
// own clocks, log, random source and live scene, delayed calls, and a frame of the hooks
// (Start, the fixed steps, Update, due calls, destroys). Input and subsystems are what the
// test gives it (useInput, provide), so a floor's test links that floor and what it stands on.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace test {

class FloorContext : public engine::Context {
public:
    explicit FloorContext(engine::EngineConfig config = {}) : config_(std::move(config)), random_(config_.seed) {
        log_.setClock([this] { return time_.time; });
        scene_->setLive(true);
    }

    engine::Time& time() override { return time_; }
    engine::Input& input() override {
        if (!input_) throw std::logic_error("this test gave its context no Input");
        return *input_;
    }
    engine::Log& log() override { return log_; }
    engine::Random& random() override { return random_; }
    const engine::EngineConfig& config() const override { return config_; }
    engine::Scene& scene() override { return *scene_; }
    const std::string& activeSceneName() const override { return scene_->name(); }
    const std::vector<std::string>& sceneNames() const override { return sceneNames_; }
    std::filesystem::path sceneFile(const std::string& name) const override {
        return config_.assetsDir / "Scenes" / (name + ".json");
    }
    // Kept, never loaded: loading scenes is the runtime's.
    void loadScene(const std::string& name) override { requestedLoads.push_back(name); }
    std::vector<std::string> requestedLoads;

    void vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
    std::vector<int> vibrations;

    void invoke(engine::Behaviour& target, const std::string& operation, float delay) override {
        calls_.push_back({time_.time + delay, engine::Ref<engine::Behaviour>(target), operation, {}});
    }
    void cancelInvoke(engine::Behaviour& target, const std::string& operation) override {
        std::erase_if(calls_, [&](const Call& c) {
            return c.target.get() == &target && (operation.empty() || c.operation == operation);
        });
    }
    void destroyAfter(engine::GameObject& object, float delay) override {
        calls_.push_back({time_.time + delay, {}, {}, engine::Ref<engine::GameObject>(object)});
    }

    void setScreenSize(int width, int height) {
        config_.screenWidth = width;
        config_.screenHeight = height;
    }
    void useInput(engine::Input& input) { input_ = &input; }
    template <class T>
    void provide(T& subsystem) {
        subsystems_[typeid(T)] = &subsystem;
    }
    // A floor's own work where the frame loop does it: before the frame's scripts (physics
    // marks its colliders), after the Starts (the on-screen controls), after each fixed
    // step's FixedUpdates (physics steps), and after the due calls (tweens and sound advance).
    std::function<void()> beforeScripts;
    std::function<void()> afterStarts;  // the on-screen controls
    std::function<void(float)> afterFixedStep;
    std::function<void(double)> afterCalls;

    // One frame of `dt` seconds: Start, fixed steps, Update, due calls, destroys.
    void frame(double dt) {
        time_.deltaTime = time_.unscaledDeltaTime = static_cast<float>(dt);
        time_.time += dt;
        time_.realtimeSinceStartup += dt;
        time_.frameCount++;
        if (beforeScripts) beforeScripts();
        scene_->runStarts();
        if (afterStarts) afterStarts();
        for (fixed_ += dt; fixed_ + 1e-6 >= time_.fixedDeltaTime; fixed_ -= time_.fixedDeltaTime) {
            time_.deltaTime = time_.fixedDeltaTime;
            scene_->runFixedUpdates();
            if (afterFixedStep) afterFixedStep(time_.fixedDeltaTime);
        }
        time_.deltaTime = static_cast<float>(dt);
        scene_->runUpdates();
        std::vector<Call> due;
        for (auto it = calls_.begin(); it != calls_.end();) {
            if (it->due <= time_.time + 1e-6) {
                due.push_back(std::move(*it));
                it = calls_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& c : due) {
            if (c.destroyTarget) scene_->destroy(*c.destroyTarget);
            if (engine::Behaviour* b = c.target.get())
                if (auto* op = b->typeInfo().operation(c.operation))
                    guard(*b, c.operation.c_str(), [&] { op->call(*b); });
        }
        if (afterCalls) afterCalls(dt);
        scene_->flushDestroys();
    }

    // Error lines written so far.
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out;
        for (auto& l : log_.history())
            if (l.kind == engine::LogKind::Error) out.push_back(l.text);
        return out;
    }

protected:
    // Destroys the scene's objects now (their OnDestroy and destructors still reach the
    // subsystems): a context whose subsystems die before its base calls it in its destructor.
    void endScene() { scene_.reset(); }
    void* subsystemOfType(std::type_index type) override {
        auto it = subsystems_.find(type);
        return it == subsystems_.end() ? nullptr : it->second;
    }

private:
    struct Call {
        double due = 0;
        engine::Ref<engine::Behaviour> target;
        std::string operation;
        engine::Ref<engine::GameObject> destroyTarget;
    };
    engine::EngineConfig config_;
    engine::Time time_;
    engine::Log log_;
    engine::Random random_;
    std::unique_ptr<engine::Scene> scene_ = std::make_unique<engine::Scene>(this);
    engine::Input* input_ = nullptr;
    std::vector<std::string> sceneNames_;
    std::vector<Call> calls_;
    double fixed_ = 0;
    std::map<std::type_index, void*> subsystems_;
};

}  // namespace test
