/*
 * Runs the menu: it shows cleared stages, switches between the start menu, the world selection and
 * the two stage lists, and enters a stage. Start reads the saved progress into f_clear and
 * sea_clear and sets up the screens from them. The screen methods work by switching elements of
 * menu and sample on and off. Each stage button goes through startStage, which leaves the chosen
 * stage in the preferences before asking for the play scene.
 */
#include "Script/BtnManager.h"

#include "Script/HomeAudio.h"
#include "Script/SceneLookup.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Prefs.h"

#include <string>

namespace {

// Handed to loadScene exactly as written, so renaming a scene means changing the name here too.
constexpr const char* kForestScene = "F_Stage1(Test)";
constexpr const char* kSeaScene = "Sea_Stage(Test)";

// Element k of a world's progress: the key "<prefix>[k]" holds base + k.
void readProgress(engine::Prefs& prefs, const char* prefix, int base, std::vector<bool>& flags) {
    // With base 10, "f_clear[3]" counts only when it holds 13. A missing key reads as 0, which
    // matches neither world's values, so the flag is false.
    for (int k = 0; k <= 5; ++k)
        flags.at(k) = prefs.getInt(std::string(prefix) + "[" + std::to_string(k) + "]", 0) == base + k;
}

// Stages 1 to 5; element 0, the reopen flag, does not count.
bool allStagesCleared(const std::vector<bool>& flags) {
    for (int k = 1; k <= 5; ++k)
        if (!flags.at(k)) return false;
    return true;
}

}  // namespace

// Six elements for indices 0 to 5: readProgress fills them through at(), which throws on a shorter
// vector instead of growing it.
BtnManager::BtnManager() : f_clear(6), sea_clear(6) {}

// --- lifecycle ---

void BtnManager::Start() {
    homeAudio = script::findScript<HomeAudio>(scene(), "GameManager", "homeAudio");
    engine::Prefs& prefs = engine().subsystem<engine::Prefs>();
    readProgress(prefs, "f_clear", 10, f_clear);
    readProgress(prefs, "sea_clear", 20, sea_clear);
    audioSource = gameObject().getComponent<engine::AudioSource>();
    audioSource.setLabel(engine::internLabel("audioSource"));

    // Back from a world: its list opens straight away. The sea step runs second, so with
    // both keys set the sea list wins.
    if (f_clear.at(0)) {
        menu.at(2)->setActive(false);
        sample.at(0)->setActive(true);
        sample.at(1)->setActive(false);
    }
    // Marks are only switched on here, so an uncleared stage's mark keeps the state the scene gave
    // it. Element 0 of the flags is the reopen flag and has no part in this.
    for (int k = 1; k <= 5; ++k)
        if (f_clear.at(k)) fclear_I.at(k)->setActive(true);
    if (sea_clear.at(0)) {
        menu.at(2)->setActive(false);
        sample.at(0)->setActive(false);
        sample.at(1)->setActive(true);
    }
    for (int k = 1; k <= 5; ++k)
        if (sea_clear.at(k)) sclear_I.at(k)->setActive(true);

    // Element 6 marks the whole world as cleared. Unlike the stage marks it is set both ways, so
    // each mark list needs at least seven elements.
    const bool forestAll = allStagesCleared(f_clear);
    if (forestAll) engine().log().debug("1~5クリア");
    fclear_I.at(6)->setActive(forestAll);
    sclear_I.at(6)->setActive(allStagesCleared(sea_clear));
}

// The argument is ignored, so the keys are cleared for either value. Saving here matters because a
// mobile system can end a paused app without any quit call.
void BtnManager::OnApplicationPause(bool /*paused*/) {
    engine().log().debug("シーン選択で終了");
    clearReopenKeys();
    engine().subsystem<engine::Prefs>().save();
}

void BtnManager::OnApplicationQuit() {
    engine().log().debug("stop");
    clearReopenKeys();
}

// 0 matches neither 10 nor 20, so the next Start finds no list to reopen. Keys 1 to 5 are left
// alone, and with them the player's progress.
void BtnManager::clearReopenKeys() {
    engine().subsystem<engine::Prefs>().setInt("f_clear[0]", 0);
    engine().subsystem<engine::Prefs>().setInt("sea_clear[0]", 0);
}

// --- screens ---

void BtnManager::click() { audioSource->playOneShot(); }

// Element 0 of sample is the forest's list and element 1 the sea's; opening either hides menu
// element 2, which stage_select_Set brings back.
void BtnManager::Forest_Set() {
    sample.at(0)->setActive(true);
    click();
    menu.at(2)->setActive(false);
    // Despite its name, foregroundColor is the camera's background for the forest; the sea uses
    // backgroundColor.
    camera->backgroundColor = foregroundColor;
    engine().log().debug("森open");
}

void BtnManager::Sea_Set() {
    sample.at(1)->setActive(true);
    click();
    menu.at(2)->setActive(false);
    camera->backgroundColor = backgroundColor;
    engine().log().debug("海open");
}

// The camera keeps the open world's colour on the way back.
void BtnManager::Ftoselect_btn() {
    sample.at(0)->setActive(false);
    click();
    stage_select_Set();
}

// Closes only the sea's list; the shared stage_select_Set does the rest, as on the way back from
// the forest.
void BtnManager::Seato_select_btn() {
    sample.at(1)->setActive(false);
    click();
    stage_select_Set();
}

// Serves as an op of its own and as the last step of both back buttons, so it sets all three menu
// elements instead of relying on the screen it came from.
void BtnManager::stage_select_Set() {
    menu.at(1)->setActive(true);
    menu.at(0)->setActive(false);
    menu.at(2)->setActive(true);
    engine().log().debug("Stageセレクト");
}

// Leaves menu element 2 as it is; stage_select_Set shows it again on the way back.
void BtnManager::Smenu_Set() {
    menu.at(0)->setActive(true);
    menu.at(1)->setActive(false);
    engine().log().debug("スタートメニュー");
}

// --- stage buttons ---

void BtnManager::startStage(int n, const char* sceneName, const char* line) {
    // Exactly one stage key is left set, to its own number: choosing stage 3 writes 3 to
    // "stage[3]" and 0 to the other four. Without the zeros, a stage chosen earlier would still be
    // marked.
    engine::Prefs& prefs = engine().subsystem<engine::Prefs>();
    const auto key = [](int k) { return "stage[" + std::to_string(k) + "]"; };
    prefs.setInt(key(n), n);
    for (int k = 1; k <= 5; ++k)
        if (k != n) prefs.setInt(key(k), 0);
    // The load takes effect after this frame: the log line and the mute key still come
    // from this scene.
    engine().loadScene(sceneName);
    // A null line means no log entry, as with the sea buttons.
    if (line) engine().log().debug(line);
    Music_off();
}

void BtnManager::F1_btn() { startStage(1, kForestScene, "F1"); }
void BtnManager::F2_btn() { startStage(2, kForestScene, "F2"); }
void BtnManager::F3_btn() { startStage(3, kForestScene, "F3"); }
void BtnManager::F4_btn() { startStage(4, kForestScene, "F4"); }
void BtnManager::F5_btn() { startStage(5, kForestScene, "F5"); }
// The sea's stages use the same keys, 1 to 5, as the forest's; only the scene name tells the
// worlds apart.
void BtnManager::Sea_btn() { startStage(1, kSeaScene, nullptr); }
void BtnManager::Sea2_btn() { startStage(2, kSeaScene, nullptr); }
void BtnManager::Sea3_btn() { startStage(3, kSeaScene, nullptr); }
void BtnManager::Sea4_btn() { startStage(4, kSeaScene, nullptr); }
void BtnManager::Sea5_btn() { startStage(5, kSeaScene, nullptr); }

// The play scene starts silent after a stage was entered with the menu music off. Nothing
// ever clears the key, so an unmuted menu leaves an earlier 39 in place.
void BtnManager::Music_off() {
    if (!homeAudio->soundmute) return;
    // Audiomanager's Start compares this key with its own kEnteredMuted, so the two numbers have
    // to change together.
    engine().subsystem<engine::Prefs>().setInt("otomute", 39);
    engine().log().debug("myu-to");
}

void BtnManager::describe(engine::TypeBuilder<BtnManager>& type) {
    // Music_off is registered as an op as well as being called by startStage; running it more than
    // once just writes the same value again.
    type.field("f_clear", &BtnManager::f_clear)
        .field("sea_clear", &BtnManager::sea_clear)
        .field("camera", &BtnManager::camera)
        .field("backgroundColor", &BtnManager::backgroundColor)
        .field("foregroundColor", &BtnManager::foregroundColor)
        .field("fclear_I", &BtnManager::fclear_I)
        .field("sclear_I", &BtnManager::sclear_I)
        .field("menu", &BtnManager::menu)
        .field("sample", &BtnManager::sample)
        .field("texts", &BtnManager::texts)
        .field("audioSource", &BtnManager::audioSource)
        .field("homeAudio", &BtnManager::homeAudio)
        .op("Forest_Set", &BtnManager::Forest_Set)
        .op("Sea_Set", &BtnManager::Sea_Set)
        .op("Ftoselect_btn", &BtnManager::Ftoselect_btn)
        .op("Seato_select_btn", &BtnManager::Seato_select_btn)
        .op("stage_select_Set", &BtnManager::stage_select_Set)
        .op("Smenu_Set", &BtnManager::Smenu_Set)
        .op("F1_btn", &BtnManager::F1_btn)
        .op("F2_btn", &BtnManager::F2_btn)
        .op("F3_btn", &BtnManager::F3_btn)
        .op("F4_btn", &BtnManager::F4_btn)
        .op("F5_btn", &BtnManager::F5_btn)
        .op("Sea_btn", &BtnManager::Sea_btn)
        .op("Sea2_btn", &BtnManager::Sea2_btn)
        .op("Sea3_btn", &BtnManager::Sea3_btn)
        .op("Sea4_btn", &BtnManager::Sea4_btn)
        .op("Sea5_btn", &BtnManager::Sea5_btn)
        .op("Music_off", &BtnManager::Music_off);
}

SPOTFAKE_REGISTER(BtnManager)
