/*
 * Runs one stage from intro to exit. Start looks up the scripts it drives and schedules GameStart,
 * which turns the controls on. Pickers then set a found flag and call find_true or
 * find_true_inSea, which count it, apply its effect and, once a stage's five flags are set, write
 * the clear key and call Clear. Clear lets FixedUpdate zoom both views out and schedules the fade
 * and Back_Testhome, which reloads the scene for the next stage or goes to the select scene.
 * Progress crosses scene loads as integer keys in Prefs.
 */
#include "Script/GameManager.h"

#include "Script/Highlight.h"
#include "Script/SceneLookup.h"
#include "Script/StageManager.h"
#include "Script/Whiteout.h"
#include "Script/boxmove.h"
#include "Script/spin1.h"

#include "engine/core/Context.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderers.h"
#include "engine/core/TypeRegistry.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace {

// Back_Testhome compares the two world names exactly with the active scene's name, so if a scene
// is renamed without its constant, the end of a stage there loads nothing.
constexpr const char* kForestScene = "F_Stage1(Test)";
constexpr const char* kSeaScene = "Sea_Stage(Test)";
constexpr const char* kSelectScene = "Select(Test)";

// An empty list counts as all set, so the flag lists must keep their five elements or a stage
// would clear at once.
bool allSet(const std::vector<bool>& flags) {
    return std::all_of(flags.begin(), flags.end(), [](bool b) { return b; });
}

}  // namespace

// The bookkeeping reads indices 0 to 4 of these lists with at(), which throws on a shorter one.
GameManager::GameManager()
    : Fake_F(5), Fake_F2(5), Fake_F3(5), Fake_F4(5), Fake_F5(5),
      fake_Sea(5), fake_Sea2(5), fake_Sea3(5), fake_Sea4(5), fake_Sea5(5),
      check(5), F2_check(5), F3_check(5), F4_check(5), F5_check(5),
      Sea_check(5), Sea_check2(5), Sea_check3(5), Sea_check4(5), Sea_check5(5) {}

// --- lifecycle ---

void GameManager::Start() {
    // The lookups come first because the lines below call straight into the two pan cameras and
    // the two rigs.
    engine::Scene& s = scene();
    c_spin = script::findScript<spin1>(s, "Camerabox(Fake)left", "c_spin");
    c_spinT = script::findScript<spin1>(s, "Camerabox(True)right", "c_spinT");
    c_move = script::findScript<boxmove>(s, "Main Camera", "c_move");
    c_moveT = script::findScript<boxmove>(s, "Main Camera(True)", "c_moveT");
    stage_mana = script::findScript<StageManager>(s, "GameManager", "stage_mana");
    white = script::findScript<Whiteout>(s, "Clear_whiteout_image", "white");

    // No camera moves and the fake view picks nothing during the intro.
    c_move->setEnabled(false);
    c_moveT->setEnabled(false);
    c_spin->setEnabled(false);
    c_spinT->setEnabled(false);
    // During these 4 seconds the views grow by about 9.2 units (4 x 2.3), or less if cameras[0]
    // reaches C_start_p first.
    Invoke("GameStart", 4);

    // FixedUpdate grows these copies and writes them back to the cameras, so they have to begin at
    // the scene's own sizes.
    c_size = cameras.at(0)->orthographicSize;
    c_size2 = cameras.at(1)->orthographicSize;

    open = false;
    audioSource = gameObject().getComponent<engine::AudioSource>();
    audioSource.setLabel(engine::internLabel("audioSource"));
    camera_S = false;
    engine().subsystem<engine::Services>().analytics().logEvent("プレイシーン開始");
}

// Only c_size is tested against the limit, so cameras[1] stops together with cameras[0] and keeps
// its distance from it: starting at 10 and 12 with a limit of 25, they end near 25 and 27. The
// last step can overshoot slightly.
void GameManager::FixedUpdate() {
    const float step = engine().time().deltaTime;
    // Intro zoom-out; after a clear it keeps running beside the clear zoom-out.
    if (!Gameplay && c_size < C_start_p) {
        outspeed = 2.3f;
        c_size += 2.3f * step;
        cameras.at(0)->orthographicSize = c_size;
        c_size2 += outspeed * step;
        cameras.at(1)->orthographicSize = c_size2;
    }
    // Gameplay is false after a clear too, so the rates of both blocks add up to 8.3 units per
    // second. From 8.4 to 25 that takes about 2 seconds, well before the fade at 4.
    if (Gameclear && c_size < C_start_p) {
        c_size += 6 * step;
        c_size2 += 6 * step;
        cameras.at(0)->orthographicSize = c_size;
        cameras.at(1)->orthographicSize = c_size2;
    }
    FT_count->text = std::to_string(count) + "/5";
}

// This runs each frame, so a pan flag raised again while the button is still held is dropped on
// the next pass.
void GameManager::Update() {
    // A held zoom or rotate button cancels sideways swipes.
    if (nospin || nosride || nozoom) {
        c_move->right = false;
        c_move->left = false;
        c_moveT->right = false;
        c_moveT->left = false;
    }
}

// The argument is ignored, so the reopen keys go to 0 whichever value arrives. The explicit save
// matters because a paused app can be ended without another callback.
void GameManager::OnApplicationPause(bool /*paused*/) {
    engine().log().debug("プレイシーンで終了");
    writeKey("f_clear[0]", 0);
    writeKey("sea_clear[0]", 0);
    engine().subsystem<engine::Prefs>().save();
}

void GameManager::OnApplicationQuit() { engine().log().debug("アプリ終了"); }

// --- bookkeeping ---

void GameManager::find_true() {
    engine().subsystem<engine::Services>().analytics().logEvent("FT_forest発見");
    engine::Log& log = engine().log();

    // Stage 1 runs whatever stage is played, and registers one difference per call.
    static const char* const kStage1Lines[5] = {"ono", "banana", "butt", "pige", "sho"};
    // The break leaves other pending differences for the next call: with 1 and 3 pending, this
    // call counts 1 and the next counts 3.
    for (int i = 0; i < 5; ++i) {
        if (Fake_F.at(i) && !check.at(i)) {
            log.debug(kStage1Lines[i]);
            count++;
            check.at(i) = true;
            break;
        }
    }
    if (allSet(Fake_F)) {
        Clear();
        log.debug("F1クリア");
        // A forest clear key holds 10 plus the stage number, here 11. Key 0 gets plain 10, which
        // marks the forest list for reopening.
        writeKey("f_clear[1]", 11);
        writeKey("f_clear[0]", 10);
    }

    // Stages 2 to 5 run only under their stage flag. Without a break, one call registers every
    // pending difference, and the check flag stops a later call from counting it twice.
    if (stage_mana->stage.at(2)) {
        static const char* const kLines[5] = {"book", "broom", "窓", "Sun_f", "Apple"};
        for (int i = 0; i < 5; ++i) {
            if (Fake_F2.at(i) && !F2_check.at(i)) {
                log.debug(kLines[i]);
                count++;
                F2_check.at(i) = true;
            }
        }
        if (allSet(Fake_F2)) {
            Clear();
            log.debug("F2クリア");
            writeKey("f_clear[0]", 10);
            writeKey("f_clear[2]", 12);
        }
    }

    if (stage_mana->stage.at(3)) {
        static const char* const kLines[5] = {"part", "birds", "pank", "wind", "sunmoon"};
        for (int i = 0; i < 5; ++i) {
            if (Fake_F3.at(i) && !F3_check.at(i)) {
                log.debug(kLines[i]);
                // This sits inside the check test, so the tint is applied once, when difference 4
                // is registered.
                if (i == 4) tintOrange(0, 1);
                count++;
                F3_check.at(i) = true;
            }
        }
        if (allSet(Fake_F3)) {
            Clear();
            log.debug("F3クリア");
            writeKey("f_clear[0]", 10);
            writeKey("f_clear[3]", 13);
        }
    }

    if (stage_mana->stage.at(4)) {
        for (int i = 0; i < 5; ++i) {
            if (Fake_F4.at(i) && !F4_check.at(i)) {
                if (i == 0) {
                    // FT_image indices have a meaning only within one stage: [2] needs a sprite
                    // renderer here, but a skinned mesh renderer in sea stage 4.
                    FT_image.at(2)->getComponent<engine::SpriteRenderer>()->setVisible(true);
                    tintOrange(2, 3);
                }
                count++;
                F4_check.at(i) = true;
            }
        }
        if (allSet(Fake_F4)) {
            Clear();
            log.debug("F4クリア");
            writeKey("f_clear[0]", 10);
            writeKey("f_clear[4]", 14);
        }
    }

    if (stage_mana->stage.at(5)) {
        for (int i = 0; i < 5; ++i) {
            if (Fake_F5.at(i) && !F5_check.at(i)) {
                count++;
                F5_check.at(i) = true;
            }
        }
        if (allSet(Fake_F5)) {
            Clear();
            log.debug("F5クリア");
            writeKey("f_clear[0]", 10);
            writeKey("f_clear[5]", 15);
        }
    }
}

// Unlike find_true, this also guards stage 1 by its flag. Sea clear keys hold 20 plus the stage
// number, and sea_clear[0] is left alone here; Back_Testhome and Homeback_btn set it on the way
// out.
void GameManager::find_true_inSea() {
    engine::Log& log = engine().log();

    // Registers the lowest pending difference from index `from` on; its index, or -1.
    auto registerFirst = [this](std::vector<bool>& found, std::vector<bool>& checked, int from) -> int {
        // Both lists come in by reference, so the mark lands in the member itself. With 1 and 3
        // pending and from at 0, the call counts 1, returns 1 and leaves 3 for the next call.
        for (int i = from; i < 5; ++i) {
            if (found.at(i) && !checked.at(i)) {
                count++;
                checked.at(i) = true;
                return i;
            }
        }
        return -1;
    };

    if (stage_mana->stage.at(1)) {
        // The result is 4 only in the call that registers difference 4, so the two materials are
        // swapped once. A lower pending index goes first and delays the swap to a later call.
        if (registerFirst(fake_Sea, Sea_check, 0) == 4) {
            FT_image.at(6)->getComponent<engine::MeshRenderer>()->setMaterial(light_e);
            FT_image.at(5)->getComponent<engine::MeshRenderer>()->setMaterial(light_e);
        }
        if (allSet(fake_Sea)) {
            Clear();
            log.debug("Sea_1クリア");
            writeKey("sea_clear[1]", 21);
        }
    }

    if (stage_mana->stage.at(2)) {
        registerFirst(fake_Sea2, Sea_check2, 0);
        if (allSet(fake_Sea2)) {
            Clear();
            log.debug("Sea_2クリア");
            writeKey("sea_clear[2]", 22);
        }
    }

    if (stage_mana->stage.at(3)) {
        // This stage registers everything pending in one call, so a lower index never delays the
        // effect of difference 4.
        for (int i = 0; i < 5; ++i) {
            if (fake_Sea3.at(i) && !Sea_check3.at(i)) {
                count++;
                Sea_check3.at(i) = true;
                if (i == 4) FT_image.at(4)->getComponent<engine::MeshRenderer>()->setVisible(true);
            }
        }
        if (allSet(fake_Sea3)) {
            Clear();
            log.debug("Sea_3クリア");
            writeKey("sea_clear[3]", 23);
        }
    }

    if (stage_mana->stage.at(4)) {
        // Index 0 on its own, then the lowest pending of 1 to 4.
        if (fake_Sea4.at(0) && !Sea_check4.at(0)) {
            count++;
            Sea_check4.at(0) = true;
            auto skinned = FT_image.at(2)->getComponent<engine::SkinnedMeshRenderer>();
            // Every material slot is replaced, not just the first. The list takes its length from
            // FT_image[2] and is reused for FT_image[3], so both get the same number of entries.
            engine::MaterialList list(skinned->materials().size(), light_e);
            skinned->setMaterials(list);
            FT_image.at(3)->getComponent<engine::SkinnedMeshRenderer>()->setMaterials(list);
        }
        // Starting at 1 lets a single call count two differences in this stage: index 0 above and
        // one of 1 to 4 here.
        if (registerFirst(fake_Sea4, Sea_check4, 1) == 1) tintOrange(0, 1);
        if (allSet(fake_Sea4)) {
            Clear();
            log.debug("Sea_4クリア");
            writeKey("sea_clear[4]", 24);
        }
    }

    if (stage_mana->stage.at(5)) {
        registerFirst(fake_Sea5, Sea_check5, 0);
        if (allSet(fake_Sea5)) {
            Clear();
            log.debug("Sea_5クリア");
            writeKey("sea_clear[5]", 25);
        }
    }
}

// --- play flow ---

void GameManager::GameStart() {
    // Setting Gameplay stops the intro zoom at the next FixedUpdate and lets Reset act. The four
    // scripts are those Start switched off, and move_posi[1] is the place Hideback_btn returns the
    // panel to.
    engine().log().debug("スタート");
    Gameplay = true;
    c_move->setEnabled(true);
    c_moveT->setEnabled(true);
    c_spin->setEnabled(true);
    c_spinT->setEnabled(true);
    images.at(2)->setActive(true);
    moveTo(btns.at(5), move_posi.at(1), 1);
}

// Dropping Gameplay blocks Reset, and raising Gameclear starts the faster zoom-out. The fade
// begins after 4 seconds and the scene change follows at 7.5, which leaves the fade 3.5 seconds.
void GameManager::Clear() {
    Gameplay = false;
    Gameclear = true;
    // The clear zoom-out starts from wherever the player left the views.
    c_size = cameras.at(0)->orthographicSize;
    c_size2 = cameras.at(1)->orthographicSize;
    Invoke("W_out", 4);
    // Indices 0 to 4 vanish at once, while btns[5] stays active because it slides to move_posi[4]
    // instead.
    for (int i = 0; i < 5; ++i) btns.at(i)->setActive(false);
    moveTo(images.at(3), move_posi.at(3), 0.5f);
    moveTo(btns.at(5), move_posi.at(4), 0.5f);
    btns.at(6)->setActive(false);
    images.at(2)->setActive(false);
    Invoke("Back_Testhome", 7.5f);
}

void GameManager::W_out() { white->setEnabled(true); }

// Stages 1 to 4 end in advanceStage. Stage 5 goes back to the select scene with its own world's
// reopen key set and the other one at 0, so that just one list reopens.
void GameManager::Back_Testhome() {
    engine().log().debug("Back");
    // A load takes effect after this frame, so every test below still sees this scene.
    const std::string name = engine().activeSceneName();
    if (name == kForestScene && advanceStage()) return;
    if (name == kForestScene && stage_mana->stage.at(5)) {
        writeKey("f_clear[0]", 10);
        writeKey("sea_clear[0]", 0);
        engine().loadScene(kSelectScene);
    }
    if (name == kSeaScene && advanceStage()) return;
    if (name == kSeaScene && stage_mana->stage.at(5)) {
        writeKey("f_clear[0]", 0);
        writeKey("sea_clear[0]", 20);
        engine().loadScene(kSelectScene);
    }
}

// Takes the lowest set stage, raises the key of the next and zeroes the keys up to the current
// one. On stage 2 it writes stage[3] = 3, stage[1] = 0 and stage[2] = 0, then reloads the same
// scene, which serves the whole world. With only stage 5 set it writes nothing and returns false.
bool GameManager::advanceStage() {
    for (int n = 1; n <= 4; ++n) {
        if (!stage_mana->stage.at(n)) continue;
        writeKey(stageKey(n + 1), n + 1);
        for (int k = 1; k <= n; ++k) writeKey(stageKey(k), 0);
        engine().loadScene(engine().activeSceneName());
        return true;
    }
    return false;
}

// Builds the key text from the number, so stageKey(3) gives "stage[3]"; whoever reads these keys
// has to use the same spelling.
std::string GameManager::stageKey(int n) { return "stage[" + std::to_string(n) + "]"; }

// Any scene other than the sea one is treated as forest. One reopen key is set and the other
// zeroed, so the menu returns to the world being left.
void GameManager::Homeback_btn() {
    engine::Log& log = engine().log();
    log.debug("ホーム画面に戻る+見つかったFakeを保存");
    Chill();
    if (engine().activeSceneName() == kSeaScene) {
        writeKey("f_clear[0]", 0);
        writeKey("sea_clear[0]", 20);
        engine().loadScene(kSelectScene);
        log.debug("ホーム→海選択");
    } else {
        writeKey("f_clear[0]", 10);
        writeKey("sea_clear[0]", 0);
        engine().loadScene(kSelectScene);
        log.debug("ホーム→森選択");
    }
}

// Does nothing in the intro or after a clear, when Gameplay is false. It resets the views only:
// found flags and the count stay. The rigs get a flag to act on, while the pan cameras are reset
// by a direct call.
void GameManager::Reset() {
    if (!Gameplay) return;
    engine().log().debug("リセット");
    engine().subsystem<engine::Services>().analytics().logEvent("リセットボタン");
    c_spin->reset = true;
    c_spinT->reset = true;
    c_move->Reset_P();
    c_moveT->Reset_P();
    Chill();
}

// --- in-play buttons ---

void GameManager::ZoomInBtn_On() {
    // Zoom and rotate exclude each other: zoom raises nospin, rotate raises nozoom, and each
    // checks the other's flag before starting. Both raise nosride, which makes Update cancel
    // panning.
    nospin = true;
    nosride = true;
    if (!nozoom) setOnBothRigs(&spin1::zoomin, true);
}

// The zoom flag is cleared without a check, so a release also works when nozoom had blocked the
// press.
void GameManager::ZoomInBtn_up() {
    setOnBothRigs(&spin1::zoomin, false);
    nospin = false;
    nosride = false;
    Chill();
}

void GameManager::ZoomOutBtn_On() {
    nospin = true;
    nosride = true;
    if (!nozoom) setOnBothRigs(&spin1::zoomout, true);
}

void GameManager::ZoomOutBtn_up() {
    setOnBothRigs(&spin1::zoomout, false);
    nospin = false;
    nosride = false;
    Chill();
}

// The rotate side of the interlock: a zoom pressed during this hold finds nozoom set and does not
// start.
void GameManager::R_roop_On() {
    nosride = true;
    nozoom = true;
    if (!nospin) setOnBothRigs(&spin1::r_roop, true);
    Chill();
}

void GameManager::R_roop_up() {
    setOnBothRigs(&spin1::r_roop, false);
    nosride = false;
    nozoom = false;
    Chill();
}

void GameManager::L_roop_On() {
    nosride = true;
    nozoom = true;
    if (!nospin) setOnBothRigs(&spin1::l_roop, true);
    Chill();
}

// Clears only the left flag; the right one belongs to R_roop_up.
void GameManager::L_roop_up() {
    setOnBothRigs(&spin1::l_roop, false);
    nosride = false;
    nozoom = false;
    Chill();
}

// Slides the panel to move_posi[0] and swaps images[0] for images[1]; Hideback_btn undoes both, so
// the two methods must stay mirror images.
void GameManager::Hide_btn() {
    playClip();
    moveTo(btns.at(5), move_posi.at(0), 1);
    images.at(0)->setActive(false);
    images.at(1)->setActive(true);
    Chill();
}

void GameManager::Hideback_btn() {
    playClip();
    moveTo(btns.at(5), move_posi.at(1), 1);
    images.at(1)->setActive(false);
    images.at(0)->setActive(true);
    Chill();
}

// Works as a toggle: with the panel open, it hands over to NoHomeback_btn, which also plays the
// click, and returns before the opening steps. Until the delayed close call arrives, another press
// still counts as opening.
void GameManager::Homebackopen_btn() {
    Chill();
    if (open) {
        NoHomeback_btn();
        return;
    }
    moveTo(images.at(3), move_posi.at(2), 1);
    playClip();
    // The panel counts as open only once it has started to move.
    Invoke("close", 0.1f);
}

// Despite its name, this marks the panel as open; it is the delayed second half of
// Homebackopen_btn.
void GameManager::close() {
    open = true;
    Chill();
}

// move_posi[3] is the panel's closed place, the same one Clear sends it to.
void GameManager::NoHomeback_btn() {
    moveTo(images.at(3), move_posi.at(3), 1);
    playClip();
    Chill();
    open = false;
}

// images[4] goes with camera_S off and images[5] with it on; the pair must change together with
// the flag.
void GameManager::Camera_Speed_one() {
    camera_S = false;
    images.at(4)->setActive(true);
    images.at(5)->setActive(false);
}

void GameManager::Camera_Speed_half() {
    camera_S = true;
    images.at(4)->setActive(false);
    images.at(5)->setActive(true);
}

// Raises chill on both pan cameras and has btn_up lower it 0.6 seconds later, so the touch that
// worked a button has time to end.
void GameManager::Chill() {
    // Lifting a finger from a button is no tap on the diorama.
    c_move->chill = true;
    c_moveT->chill = true;
    Invoke("btn_up", 0.6f);
}

void GameManager::btn_up() {
    c_move->chill = false;
    c_moveT->chill = false;
}

// --- helpers ---

void GameManager::moveTo(const engine::Ref<engine::GameObject>& object, const engine::Ref<engine::GameObject>& target,
                         float seconds) {
    // The target object only marks a place: the tween receives its position, read at the time of
    // the call.
    engine().subsystem<engine::Tweens>().moveTo(object->transform(), target->transform().position(), seconds);
}

// The pointer to member lets one helper serve zoomin, zoomout, r_roop and l_roop. Writing both
// rigs in one call keeps the fake and true views turning and zooming alike.
void GameManager::setOnBothRigs(bool spin1::*flag, bool value) {
    (*c_spin).*flag = value;
    (*c_spinT).*flag = value;
}

void GameManager::playClip() { audioSource->playOneShot(); }

// Both indices must name objects with a sprite renderer, since the result of getComponent is used
// without a test.
void GameManager::tintOrange(int a, int b) {
    FT_image.at(a)->getComponent<engine::SpriteRenderer>()->color = script::kOrangeTint;
    FT_image.at(b)->getComponent<engine::SpriteRenderer>()->color = script::kOrangeTint;
}

// Only sets the value; in this class, OnApplicationPause is the one place that asks Prefs to save.
void GameManager::writeKey(const std::string& key, int value) { engine().subsystem<engine::Prefs>().setInt(key, value); }

void GameManager::describe(engine::TypeBuilder<GameManager>& type) {
    // The names passed to Invoke (GameStart, W_out, Back_Testhome, close, btn_up) are listed here
    // as ops, so renaming one means changing both strings.
    type.state("audioSource", &GameManager::audioSource)
        .field("Gameplay", &GameManager::Gameplay)
        .field("Gameclear", &GameManager::Gameclear)
        .field("camera_S", &GameManager::camera_S)
        .field("Fake_F", &GameManager::Fake_F)
        .field("Fake_F2", &GameManager::Fake_F2)
        .field("Fake_F3", &GameManager::Fake_F3)
        .field("Fake_F4", &GameManager::Fake_F4)
        .field("Fake_F5", &GameManager::Fake_F5)
        .field("fake_Sea", &GameManager::fake_Sea)
        .field("fake_Sea2", &GameManager::fake_Sea2)
        .field("fake_Sea3", &GameManager::fake_Sea3)
        .field("fake_Sea4", &GameManager::fake_Sea4)
        .field("fake_Sea5", &GameManager::fake_Sea5)
        .state("check", &GameManager::check)
        .state("F2_check", &GameManager::F2_check)
        .state("F3_check", &GameManager::F3_check)
        .state("F4_check", &GameManager::F4_check)
        .state("F5_check", &GameManager::F5_check)
        .state("Sea_check", &GameManager::Sea_check)
        .state("Sea_check2", &GameManager::Sea_check2)
        .state("Sea_check3", &GameManager::Sea_check3)
        .state("Sea_check4", &GameManager::Sea_check4)
        .state("Sea_check5", &GameManager::Sea_check5)
        .field("cameras", &GameManager::cameras)
        .atLeast(2)  // Start reads both views' sizes and finds each rig's scripts
        .withComponent<boxmove>()
        .withComponentOnParent<spin1>()
        .field("btns", &GameManager::btns)
        .field("images", &GameManager::images)
        .field("FT_image", &GameManager::FT_image)
        .field("light_e", &GameManager::light_e)
        .field("move_posi", &GameManager::move_posi)
        .field("FT_count", &GameManager::FT_count)
        .field("white", &GameManager::white)
        .field("C_start_p", &GameManager::C_start_p)
        .field("c_move", &GameManager::c_move)
        .field("c_moveT", &GameManager::c_moveT)
        .field("c_spin", &GameManager::c_spin)
        .field("c_spinT", &GameManager::c_spinT)
        .field("stage_mana", &GameManager::stage_mana)
        .state("nospin", &GameManager::nospin)
        .state("nosride", &GameManager::nosride)
        .state("nozoom", &GameManager::nozoom)
        .state("open", &GameManager::open)
        .state("c_size", &GameManager::c_size)
        .state("c_size2", &GameManager::c_size2)
        .state("outspeed", &GameManager::outspeed)
        .state("count", &GameManager::count)
        .op("find_true", &GameManager::find_true)
        .op("find_true_inSea", &GameManager::find_true_inSea)
        .op("GameStart", &GameManager::GameStart)
        .op("Clear", &GameManager::Clear)
        .op("W_out", &GameManager::W_out)
        .op("Back_Testhome", &GameManager::Back_Testhome)
        .op("Homeback_btn", &GameManager::Homeback_btn)
        .op("Reset", &GameManager::Reset)
        .op("ZoomInBtn_On", &GameManager::ZoomInBtn_On)
        .op("ZoomInBtn_up", &GameManager::ZoomInBtn_up)
        .op("ZoomOutBtn_On", &GameManager::ZoomOutBtn_On)
        .op("ZoomOutBtn_up", &GameManager::ZoomOutBtn_up)
        .op("R_roop_On", &GameManager::R_roop_On)
        .op("R_roop_up", &GameManager::R_roop_up)
        .op("L_roop_On", &GameManager::L_roop_On)
        .op("L_roop_up", &GameManager::L_roop_up)
        .op("Hide_btn", &GameManager::Hide_btn)
        .op("Hideback_btn", &GameManager::Hideback_btn)
        .op("Homebackopen_btn", &GameManager::Homebackopen_btn)
        .op("close", &GameManager::close)
        .op("NoHomeback_btn", &GameManager::NoHomeback_btn)
        .op("Camera_Speed_one", &GameManager::Camera_Speed_one)
        .op("Camera_Speed_half", &GameManager::Camera_Speed_half)
        .op("Chill", &GameManager::Chill)
        .op("btn_up", &GameManager::btn_up);
}

SPOTFAKE_REGISTER(GameManager)
