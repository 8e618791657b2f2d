/*
 * Spreads one slider's value over the music and the effect sources, and keeps the sound indicator
 * and a stored key in step with the music. Start registers one listener per target, with the entry
 * mute applied partway through. FixedUpdate then looks at the music's actual volume, caps it and
 * publishes whether it is audible. volumeOn and volumeOff are a pair that also switches the pan
 * cameras off and on.
 */
#include "Script/Audiomanager.h"

#include "Script/GameManager.h"
#include "Script/SceneLookup.h"
#include "Script/boxmove.h"

#include "engine/core/Context.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/Prefs.h"

namespace {

// Any other stored value, including the default 0, means the stage was not entered muted.
constexpr int kEnteredMuted = 39;   // "otomute": the menu's music was off
constexpr int kMusicSilent = 3939;  // "soundmute": the music is at volume 0

void setGroup(Audiomanager::Sources& group, float volume) {
    for (auto& slot : group)
        if (auto* source = slot.get()) source->setVolume(volume);
}

}  // namespace

// Each group starts with five empty slots, which setGroup passes over until they hold a source.
Audiomanager::Audiomanager() : F1_se(5), F2_se(5), F3_se(5), F4_se(5), F5_se(5) {}

// --- lifecycle ---

void Audiomanager::Start() {
    // The order matters: the mute below reaches only the listeners registered before it,
    // so the music and se[0] drop to 0 and the effect groups keep their volumes.
    listen("music listener", &Audiomanager::setMusic);
    listen("effect listener", &Audiomanager::setEffect);
    otomute = engine().subsystem<engine::Prefs>().getInt("otomute", 0) == kEnteredMuted;
    engine::Scene& s = scene();
    move = script::findScript<boxmove>(s, "Main Camera", "move");
    moveT = script::findScript<boxmove>(s, "Main Camera(True)", "moveT");
    manager = script::findScript<GameManager>(s, "GameManager", "manager");
    if (otomute) {
        // Set directly as well as through the slider, so the music is silent whether or not
        // setValue notifies the listeners when the slider already stands at 0.
        if (engine::AudioSource* m = music()) m->setVolume(0);
        slider->setValue(0);
    }
    listen("SetSEVolume", &Audiomanager::SetSEVolume);
    listen("SetSEVolume_SE2", &Audiomanager::SetSEVolume_SE2);
    listen("SetSEVolume_SE3", &Audiomanager::SetSEVolume_SE3);
    listen("SetSEVolume_SE4", &Audiomanager::SetSEVolume_SE4);
    listen("SetSEVolume_SE5", &Audiomanager::SetSEVolume_SE5);
}

// Polls the source, so the cap holds whoever set the volume. With the slider at 0.8 and maxVolume
// 0.4, setMusic sets 0.8, the next step lowers it to 0.4, and the effects stay at 0.8.
void Audiomanager::FixedUpdate() {
    engine::AudioSource* m = music();
    if (!m) return;
    // Only the music is capped; the effects follow the slider all the way.
    if (m->volume() > maxVolume) m->setVolume(maxVolume);
    const bool on = m->volume() != 0;
    // The indicator that no longer applies goes off before the other comes on. at() throws if the
    // list has fewer than two elements.
    S_images.at(on ? 1 : 0)->setActive(false);
    S_images.at(on ? 0 : 1)->setActive(true);
    // Written on every step, so the key follows the volume without a separate action on leaving
    // the scene.
    engine().subsystem<engine::Prefs>().setInt("soundmute", on ? 0 : kMusicSilent);
}

// The listener holds a Ref instead of a bare this, because the slider may still call it after the
// script is gone. The name is kept as a pointer, so it must outlive the listener, as the string
// literals passed by Start do.
void Audiomanager::listen(const char* name, void (Audiomanager::*apply)(float)) {
    engine::Ref<Audiomanager> self(this);
    slider->addListener([self, name, apply](float value) {
        Audiomanager* a = self.get();
        if (!a) return;
        a->engine().guard(*a, name, [&] { (a->*apply)(value); });
    });
}

void Audiomanager::setMusic(float volume) {
    if (engine::AudioSource* m = music()) m->setVolume(volume);
}

// FixedUpdate calls this on every step, so saidNoMusic_ has to stay set after the first miss or
// the log would fill with the same line.
engine::AudioSource* Audiomanager::music() {
    engine::AudioSource* m = bgm.empty() ? nullptr : bgm[0].get();
    // A scene without its music source plays on silent: said once, naming the field.
    if (!m && !saidNoMusic_)
        engine().log().error("Audiomanager on " + gameObject().describe() +
                             ": bgm[0] (the music source) is not set; the music's volume is neither kept nor saved");
    saidNoMusic_ = saidNoMusic_ || !m;
    return m;
}
void Audiomanager::setEffect(float volume) { se.at(0)->setVolume(volume); }

// --- the volume panel ---

void Audiomanager::volumeOn() {
    slider->gameObject().setActive(true);
    btn->setActive(true);
    // Both views get the flag and the switch together; volumeOff has to undo each of them.
    move->isUI = true;
    moveT->isUI = true;
    // No panning and no fake-view picking while the panel is open.
    move->setEnabled(false);
    // PinchZoom needs c_move enabled, so switching the pan cameras off stops zooming as well.
    moveT->setEnabled(false);
    // Treats the press on this button as a button's release, so it is not taken for a tap in the
    // scene.
    manager->Chill();
}

// Sets fixed states and toggles nothing, so closing a panel that is already closed leaves the
// cameras and the panel as they were.
void Audiomanager::volumeOff() {
    move->setEnabled(true);
    moveT->setEnabled(true);
    slider->gameObject().setActive(false);
    btn->setActive(false);
    move->isUI = false;
    moveT->isUI = false;
    manager->Chill();
}

// --- effect groups ---

void Audiomanager::SetSEVolume(float volume) { setGroup(F1_se, volume); }
// One method per group, because listen takes a member function whose only argument is the volume.
void Audiomanager::SetSEVolume_SE2(float volume) { setGroup(F2_se, volume); }
void Audiomanager::SetSEVolume_SE3(float volume) { setGroup(F3_se, volume); }
void Audiomanager::SetSEVolume_SE4(float volume) { setGroup(F4_se, volume); }
void Audiomanager::SetSEVolume_SE5(float volume) { setGroup(F5_se, volume); }

void Audiomanager::describe(engine::TypeBuilder<Audiomanager>& type) {
    // Only the two panel methods are registered as ops; the slider's listeners are added in code
    // by Start.
    type.field("bgm", &Audiomanager::bgm)
        .field("se", &Audiomanager::se)
        .field("F1_se", &Audiomanager::F1_se)
        .field("F2_se", &Audiomanager::F2_se)
        .field("F3_se", &Audiomanager::F3_se)
        .field("F4_se", &Audiomanager::F4_se)
        .field("F5_se", &Audiomanager::F5_se)
        .field("btn", &Audiomanager::btn)
        .field("S_images", &Audiomanager::S_images)
        .field("slider", &Audiomanager::slider)
        .field("otomute", &Audiomanager::otomute)
        .field("move", &Audiomanager::move)
        .field("moveT", &Audiomanager::moveT)
        .field("maxVolume", &Audiomanager::maxVolume)
        .field("manager", &Audiomanager::manager)
        .op("volumeOn", &Audiomanager::volumeOn)
        .op("volumeOff", &Audiomanager::volumeOff);
}

SPOTFAKE_REGISTER(Audiomanager)
