/*
 * Looks up the GameManager and its own audio source in Start, then polls Gameclear each frame; the
 * played flag latches, so one clear gives one sound.
 */
#include "Other/ClearJingle.h"

#include "Script/SceneLookup.h"

#include "engine/core/TypeRegistry.h"

void ClearJingle::Start() {
    manager = script::findScript<GameManager>(scene(), "GameManager", "manager");
    jingle = gameObject().getComponent<engine::AudioSource>();
    jingle.setLabel(engine::internLabel("jingle"));
}

void ClearJingle::Update() {
    if (played || !manager->Gameclear) return;
    played = true;
    // Read at the moment of the clear, so wherever the slider stands then decides the loudness.
    jingle->setVolume(volumeSlider->value());
    jingle->playOneShot();
}

void ClearJingle::describe(engine::TypeBuilder<ClearJingle>& type) {
    type.field("volumeSlider", &ClearJingle::volumeSlider)
        .state("manager", &ClearJingle::manager)
        .state("jingle", &ClearJingle::jingle)
        .state("played", &ClearJingle::played);
}

SPOTFAKE_REGISTER(ClearJingle)
