// A play scene built in code, as the scene files lay it out: the controller and stage
// set-up on "GameManager", the marker lists on "FT_lightManager", the two rigs with their
// cameras, the clear fade, the buttons, panels and effect targets, and the pickers of one
// world. Both cameras look along +Z at full screen: the fake view around x = 0, the true
// view around x = 1000, so one screen point reaches an object in each view.
#pragma once

#include "support/TempDir.h"

#include "Script/GameManager.h"
#include "Script/LightManager.h"
#include "Script/SeaRaycast.h"
#include "Script/SeaRaycast_True.h"
#include "Script/StageManager.h"
#include "Script/True_Camera.h"
#include "Script/UI_manager.h"
#include "Script/Whiteout.h"
#include "Script/boxmove.h"
#include "Script/spin1.h"

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Controls.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace gametest {

inline constexpr const char* kForest = "F_Stage1(Test)";
inline constexpr const char* kSea = "Sea_Stage(Test)";
inline constexpr const char* kSelect = "Select(Test)";
inline constexpr double kFrame = 1.0 / 60;
inline const glm::vec2 kCentre{960, 540};  // screen centre of the 1920x1080 test screen
inline constexpr float kViewSize = 10;       // orthographic size of both views: 54 px per unit

// An assets folder whose scene list holds the three game scenes as empty files, so a
// requested load really happens and the active scene's name tells which one it was.
inline std::filesystem::path emptyScenesDir() {
    // Function-local statics are initialised once per process, so the files are written on the
    // first call only and later PlayWorlds read the same folder. A test must not change them.
    // `written` has to follow `dir`, whose path it uses.
    static const test::TempDir dir;
    static const bool written = [] {
        const auto& d = dir.path;
        std::filesystem::create_directories(d / "Scenes");
        // The JSON delimiter is needed because each scene name ends in `)"`, which would close a
        // raw string with an empty delimiter.
        std::ofstream(d / "Scenes" / "scenes.json") << R"JSON({"scenes": ["Select(Test)", "F_Stage1(Test)", "Sea_Stage(Test)"]})JSON";
        for (const char* name : {kSelect, kForest, kSea})
            std::ofstream(d / "Scenes" / (std::string(name) + ".json")) << "{\"name\": \"" << name << "\", \"objects\": []}";
        return true;
    }();
    (void)written;
    return dir.path;
}

enum class World { Forest, Sea };

// `s` refers into `e`, so `e` must stay declared first. The raw pointers below are filled by the
// build functions and point at objects of the scene built here. Once a test lets a scene load go
// through, those objects are gone, so only helpers that read the log or the prefs, such as
// countLine() and key(), still apply.
struct PlayWorld {
    engine::Engine e;
    engine::Scene& s;
    // One instance of each material is shared by all scripts and meshes, so a test can tell by
    // pointer which one an object wears, as allMaterials() does.
    std::shared_ptr<engine::Material> light_e = std::make_shared<engine::Material>();
    std::shared_ptr<engine::Material> plain = std::make_shared<engine::Material>();

    GameManager* gm = nullptr;
    StageManager* sm = nullptr;
    engine::AudioSource* audio = nullptr;
    LightManager* lights = nullptr;
    spin1* spinF = nullptr;
    spin1* spinT = nullptr;
    boxmove* moveF = nullptr;
    boxmove* moveT = nullptr;
    engine::Camera* camF = nullptr;
    engine::Camera* camT = nullptr;
    engine::GameObject* centreF = nullptr;
    engine::GameObject* centreT = nullptr;
    Whiteout* white = nullptr;
    engine::Image* whiteImage = nullptr;
    engine::Slider* slider = nullptr;
    engine::Text* counter = nullptr;
    True_Camera* trueCam = nullptr;
    SeaRaycast* seaF = nullptr;
    SeaRaycast_True* seaT = nullptr;
    engine::GameObject* cube = nullptr;
    std::vector<engine::GameObject*> btns, images, movePosi, ftImage, stageBtns;
    std::vector<std::vector<engine::Ref<engine::GameObject>>> stagePairs;  // [1..5] this world's pairs
    engine::GameObject* sun = nullptr;

    // `stage` 0 writes no stage key; `pickers` false leaves the world's pickers out;
    // `pickersFirst` puts them before the rigs in scene order, so they run first.
    explicit PlayWorld(World world, int stage = 1, bool pickers = true, bool pickersFirst = false)
        : e(config()), s(e.scene()) {
        // This scene is built in memory and not loaded from a file, so its name is set by hand. It
        // matches the entries in scenes.json, so a reload of the same world finds its file.
        s.setName(world == World::Forest ? kForest : kSea);
        // All five keys are written, so nothing depends on what a missing key would mean. With
        // `stage` 3, "stage[3]" becomes 3 and the other four become 0.
        for (int n = 1; n <= 5; ++n) e.prefs().setInt("stage[" + std::to_string(n) + "]", n == stage ? n : 0);
        light_e->name = "light_e";
        plain->name = "plain";
        // The order is fixed by what each part needs: buildStage() fills the lists of `gm` and
        // `sm` from buildManager() and hands over the cameras made by buildRigs().
        buildManager();
        if (pickers && pickersFirst) buildPickers(world);
        buildRigs();
        buildStage(world);
        if (pickers && !pickersFirst) buildPickers(world);
        // The cameras are handed to the pickers last because with `pickersFirst` the pickers are
        // created before `camT` exists. In the sea world `trueCam` stays null, and in the forest
        // world `seaT` does.
        if (trueCam) trueCam->T_camera = engine::Ref<engine::Camera>(camT);
        if (seaT) seaT->T_camera = engine::Ref<engine::Camera>(camT);
    }

    // A script that failed in a hook wrote an error line: no test expects one unless it
    // says so.
    bool expectErrors = false;
    // The body runs while the engine member is still alive, so its log can be read. ADD_FAILURE
    // does not stop the loop, so each error line gets its own failure.
    ~PlayWorld() {
        if (expectErrors) return;
        for (auto& l : e.log().history())
            if (l.kind == engine::LogKind::Error) ADD_FAILURE() << "error line: " << l.text;
    }

    // Static because the constructor calls it to build `e`, before the other members exist.
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.assetsDir = emptyScenesDir();
        c.deterministic = true;
        return c;
    }

    // --- running ---
    void step() {
        // The input frame is closed after the engine frame, not before it, so whatever a test sets
        // between two steps is there for the next frame to read.
        e.frame(kFrame);
        e.input().beginFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Whole frames until `seconds` of game time have passed since now.
    void runFor(double seconds) {
        // Adding 1/60 many times can land a hair under the target, and the 1e-9 of slack stops
        // that from costing an extra frame. For example, 0.5 s is 30 frames, not 31.
        double end = e.time().time + seconds - 1e-9;
        while (e.time().time < end) step();
    }
    // Runs past the intro: GameStart has fired and the camera scripts have started.
    void startPlay() {
        while (!gm->Gameplay) step();
        // The camera scripts are disabled during the intro, and this extra frame is their first
        // full one after being enabled. The loop above has no limit of its own, so call this only
        // where GameStart is still going to set Gameplay.
        step();
    }
    void press(glm::vec2 p) {
        e.input().setPointer(true, p);
        step();
    }
    // Makes the same calls as press(). It is a drag only because an earlier press() left the
    // pointer down; without that it would start a press.
    void moveTo(glm::vec2 p) {
        e.input().setPointer(true, p);
        step();
    }
    void release(glm::vec2 p) {
        e.input().setPointer(false, p);
        step();
    }
    // Takes two frames, one with the pointer down and one with it up, so a script sees the press
    // and the release in separate frames.
    void tap(glm::vec2 p = kCentre) {
        press(p);
        release(p);
    }
    // Runs no frame by itself, and the key stays in this state until the next call for it.
    void holdKey(engine::Key k, bool held) { e.input().setKey(k, held); }

    // --- looking ---
    std::vector<std::string> lines(engine::LogKind kind = engine::LogKind::Log) {
        std::vector<std::string> out;
        for (auto& l : e.log().history())
            if (l.kind == kind) out.push_back(l.text);
        return out;
    }
    int countLine(const std::string& text, engine::LogKind kind = engine::LogKind::Log) {
        // Compares whole lines, so a line that merely contains `text` does not count. The log is
        // read from the start of the engine's history, so counts add up over a test: 1 after the
        // first event, 2 after the second.
        auto all = lines(kind);
        return static_cast<int>(std::count(all.begin(), all.end(), text));
    }
    // A missing key also reads as 0, so this cannot tell it from a stored 0.
    int key(const std::string& k) { return e.prefs().getInt(k, 0); }

    // A pickable object in a view: tagged, with a box collider and a two-material mesh.
    engine::GameObject& pickable(const std::string& name, const std::string& tag, glm::vec3 position) {
        engine::GameObject& o = s.createObject(name);
        o.setTag(tag);
        o.transform().setPosition(position);
        o.addComponent<engine::BoxCollider>();
        // Two slots, both plain at first, let a test tell a script that swaps every material from
        // one that swaps just the first.
        o.addComponent<engine::MeshRenderer>().setMaterials({plain, plain});
        return o;
    }
    // The screen point over a world point of the fake view (x, y at the camera's z + 10).
    static glm::vec2 screenOf(glm::vec2 world) { return kCentre + world * (540.0f / kViewSize); }
    // Which markers of a stage are lit, as a string of 0 and 1 by index.
    std::string lit(World w, int stage) const {
        // Constness covers the pointer member and not the object behind it, so a const method can
        // still take the mutable reference that the list pointers need.
        LightManager& l = *lights;
        std::vector<engine::Ref<engine::GameObject>>* lists[2][5] = {
            {&l.light_F, &l.light_F2, &l.light_F3, &l.light_F4, &l.light_F5},
            {&l.light_S, &l.light_S2, &l.light_S3, &l.light_S4, &l.light_S5}};
        std::string out;
        // The comparison picks the row, 0 for the forest and 1 for the sea, and `stage` must be 1
        // to 5. With markers 0 and 2 active the result is "10100".
        for (auto& r : *lists[w == World::Sea][stage - 1]) out += r->activeSelf() ? '1' : '0';
        return out;
    }

private:
    engine::GameObject& plainObject(const std::string& name, bool active = true) {
        engine::GameObject& o = s.createObject(name);
        o.setActive(active);
        return o;
    }

    void buildManager() {
        engine::GameObject& o = s.createObject("GameManager");
        // The three components share one object. Only the components are made here; their lists
        // stay empty until buildStage().
        gm = &o.addComponent<GameManager>();
        sm = &o.addComponent<StageManager>();
        audio = &o.addComponent<engine::AudioSource>();
    }

    void buildRigs() {
        centreF = &plainObject("CentreF");
        centreF->transform().setPosition({-5, 0, -10});
        centreT = &plainObject("CentreT");
        centreT->transform().setPosition({995, 0, -10});
        // `spin`, `move` and `cam` are references to the fixture's own pointers, so each call of
        // the lambda fills one set of members: spinF, moveF and camF, or spinT, moveT and camT.
        auto rig = [&](const char* rigName, const char* camName, engine::GameObject* centre, spin1*& spin,
                       boxmove*& move, engine::Camera*& cam, bool mainTag) {
            engine::GameObject& r = s.createObject(rigName);
            spin = &r.addComponent<spin1>();
            spin->centerPoint = engine::Ref<engine::Transform>(centre->transform());
            // The rig starts 5 units along +X from its centre: -5 + 5 = 0 for the fake view and
            // 995 + 5 = 1000 for the true view. Its z of -10 puts objects at z = 0 ten units in
            // front of the camera.
            spin->initialPosition = centre->transform().position() + glm::vec3(5, 0, 0);
            r.transform().setPosition(spin->initialPosition);
            // The camera is a child with no offset, so spin1 on the rig and boxmove on the camera
            // each have a transform of their own, and a local position of zero puts the camera
            // back on its rig.
            engine::GameObject& c = s.createObject(camName, &r.transform());
            // Only the fake camera carries the tag, so a lookup by "MainCamera" has a single
            // match.
            if (mainTag) c.setTag("MainCamera");
            cam = &c.addComponent<engine::Camera>();
            cam->orthographicSize = kViewSize;
            spin->target = engine::Ref<engine::Camera>(cam);
            move = &c.addComponent<boxmove>();
            move->mainCamera = engine::Ref<engine::Camera>(cam);
            move->light_e = light_e;
        };
        rig("Camerabox(Fake)left", "Main Camera", centreF, spinF, moveF, camF, true);
        rig("Camerabox(True)right", "Main Camera(True)", centreT, spinT, moveT, camT, false);
        cube = &s.createTemplate("TapEffect");
        cube->transform().setLocalScale(glm::vec3(4));
        moveF->cube = engine::Ref<engine::GameObject>(cube);
        moveT->cube = engine::Ref<engine::GameObject>(cube);
    }

    void buildStage(World world) {
        engine::GameObject& lm = s.createObject("FT_lightManager");
        lights = &lm.addComponent<LightManager>();
        LightManager& l = *lights;
        const char* tags[2] = {"F", "S"};
        std::vector<engine::Ref<engine::GameObject>>* lists[2][5] = {
            {&l.light_F, &l.light_F2, &l.light_F3, &l.light_F4, &l.light_F5},
            {&l.light_S, &l.light_S2, &l.light_S3, &l.light_S4, &l.light_S5}};
        // Makes 2 x 5 x 5 = 50 markers, from "markerF1_0" to "markerS5_4", all inactive, so lit()
        // starts as "00000" for each stage. The table above must keep the same order as the one in
        // lit().
        for (int w = 0; w < 2; ++w)
            for (int st = 0; st < 5; ++st)
                for (int i = 0; i < 5; ++i)
                    lists[w][st]->push_back(
                        plainObject("marker" + std::string(tags[w]) + std::to_string(st + 1) + "_" + std::to_string(i), false));

        engine::GameObject& w = s.createObject("Clear_whiteout_image");
        whiteImage = &w.addComponent<engine::Image>();
        whiteImage->color = {1, 1, 1, 0};
        white = &w.addComponent<Whiteout>();
        // The fade starts switched off and transparent, so its time begins only when the clear
        // sequence or a test enables it.
        white->setEnabled(false);
        white->fadeDuration = 2;
        engine::GameObject& sl = s.createObject("VolumeSlider");
        slider = &sl.addComponent<engine::Slider>();
        // Sets the starting value without a change event, so the set-up itself cannot count as a
        // notification.
        slider->setValueWithoutNotify(0.5f);
        white->sound_slider = engine::Ref<engine::Slider>(slider);

        engine::GameObject& cnt = s.createObject("FT_count");
        counter = &cnt.addComponent<engine::Text>();

        for (int i = 0; i < 7; ++i) btns.push_back(&plainObject("btn" + std::to_string(i)));
        // Images 1, 2 and 5 start inactive. Image 2 is the one the flow tests expect to appear
        // when play begins.
        for (int i = 0; i < 6; ++i) images.push_back(&plainObject("image" + std::to_string(i), i != 2 && i != 5 && i != 1));
        for (int i = 0; i < 5; ++i) {
            movePosi.push_back(&plainObject("posi" + std::to_string(i)));
            // Each target gets its own x, from 100 for posi0 to 500 for posi4, so comparing
            // positions shows which target an object was moved to.
            movePosi.back()->transform().setPosition({100.0f * (i + 1), 0, 0});
        }
        for (int i = 0; i < 7; ++i) {
            engine::GameObject& f = plainObject("FT_image" + std::to_string(i));
            // The seven targets differ in their renderers: 0 and 1 have a sprite, 2 and 3 a sprite
            // and a skinned mesh with three materials, 4 to 6 a mesh with one. The sprite of 2 and
            // the mesh of 4 start hidden although their objects are active, so a change there
            // shows in the renderer and not in activeSelf().
            if (i <= 3) f.addComponent<engine::SpriteRenderer>().setVisible(i != 2);
            if (i == 2 || i == 3) f.addComponent<engine::SkinnedMeshRenderer>().setMaterials({plain, plain, plain});
            if (i >= 4) {
                auto& m = f.addComponent<engine::MeshRenderer>();
                m.setMaterials({plain});
                m.setVisible(i != 4);
            }
            ftImage.push_back(&f);
        }
        // Index 0 is the fake view and index 1 the true view.
        gm->cameras = {engine::Ref<engine::Camera>(camF), engine::Ref<engine::Camera>(camT)};
        for (auto* b : btns) gm->btns.emplace_back(b);
        for (auto* b : images) gm->images.emplace_back(b);
        for (auto* b : movePosi) gm->move_posi.emplace_back(b);
        for (auto* b : ftImage) gm->FT_image.emplace_back(b);
        gm->light_e = light_e;
        gm->FT_count = engine::Ref<engine::Text>(counter);

        for (int i = 0; i < 2; ++i) stageBtns.push_back(&plainObject("stageBtn" + std::to_string(i)));
        for (auto* b : stageBtns) sm->btn.emplace_back(b);
        sm->stage.assign(6, false);
        sun = &plainObject("Directional Light");
        sun->transform().setLocalEulerAngles({50, 30, 0});
        sm->light_G = engine::Ref<engine::GameObject>(sun);
        // Six slots let a stage number be used directly as the index; slot 0 stays empty.
        stagePairs.resize(6);
        std::vector<engine::Ref<engine::GameObject>>* f[5] = {&sm->F_stage, &sm->F_stage2, &sm->F_stage3,
                                                              &sm->F_stage4, &sm->F_stage5};
        std::vector<engine::Ref<engine::GameObject>>* sea[5] = {&sm->S_stage, &sm->S_stage2, &sm->S_stage3,
                                                                &sm->S_stage4, &sm->S_stage5};
        for (int n = 1; n <= 5; ++n) {
            for (int e2 = 0; e2 < 2; ++e2) {
                engine::GameObject& p = plainObject("stage" + std::to_string(n) + (e2 ? "(True)" : "(Fake)"), false);
                stagePairs[n].emplace_back(&p);
                (world == World::Forest ? f : sea)[n - 1]->emplace_back(&p);
            }
        }
    }

    // The forest gets one picker and the sea two. Their T_camera is left unset here and bound at
    // the end of the constructor.
    void buildPickers(World world) {
        if (world == World::Forest) {
            engine::GameObject& o = s.createObject("TrueRay");
            trueCam = &o.addComponent<True_Camera>();
            trueCam->light_e = light_e;
        } else {
            engine::GameObject& a = s.createObject("SeaRay");
            seaF = &a.addComponent<SeaRaycast>();
            seaF->light_e = light_e;
            engine::GameObject& b = s.createObject("SeaRayTrue");
            seaT = &b.addComponent<SeaRaycast_True>();
            seaT->light_e = light_e;
        }
    }
};

// A registered field's value as the dump shows it (private state included).
template <class C>
nlohmann::json stateOf(const C& c, const char* field) {
    // The lookup goes by the static type C, so pass a reference to the concrete script type and
    // not to a base class.
    return engine::TypeRegistry::instance().find(C::staticTypeName())->field(field)->write(c);
}

// Flags as a string of 0 and 1 by index.
inline std::string bits(const std::vector<bool>& flags) {
    std::string out;
    for (bool b : flags) out += b ? '1' : '0';
    return out;
}

inline bool allMaterials(const engine::GameObject& o, const std::shared_ptr<engine::Material>& m) {
    auto r = o.getComponent<engine::MeshRenderer>();
    // Without this check an empty material list would pass, since all_of is true for an empty
    // range. Only a MeshRenderer is looked at, so an object with just a skinned mesh gives false.
    if (!r || r->materials().empty()) return false;
    return std::all_of(r->materials().begin(), r->materials().end(), [&](auto& x) { return x == m; });
}

}  // namespace gametest
