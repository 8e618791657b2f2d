// The steps the four pickers share: what any tagged hit does to the tapped object, and what a
// keyword match does for one stage and index. The pickers differ in their guards, camera,
// ray length and scan order, and keep those themselves.
#pragma once

#include "Script/Highlight.h"

#include "engine/core/Context.h"
#include "engine/physics/BoxCollider.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace script {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

// One stage as a picker sees it: its keyword table, the found flags it sets, the markers it
// lights and the other view's objects it paints.
struct PickStage {
    const std::vector<std::string>* keywords;
    std::vector<bool>* found;
    ObjectList* markers;
    ObjectList* counterparts;
};
using PickStages = std::array<PickStage, 5>;

// Any hit with the picker's tag: the log line ("NAMEはFake"), its collider off, painted.
inline void markHit(engine::Context& engine, engine::GameObject& object, const std::string& suffix,
                    const std::shared_ptr<engine::Material>& highlight) {
    engine.log().debug(object.name() + suffix);
    object.getComponent<engine::BoxCollider>()->setEnabled(false);
    paint(object, highlight);
}

// Entry i of a stage matched: the found flag, the marker, the bookkeeping, then the
// counterpart painted (a short array or an empty slot skips it) and, if asked, its collider
// off.
inline void actOnMatch(const PickStage& stage, std::size_t i, const std::function<void()>& bookkeeping,
                       const std::shared_ptr<engine::Material>& highlight, bool disableCounterpartCollider) {
    stage.found->at(i) = true;
    stage.markers->at(i)->setActive(true);
    bookkeeping();
    ObjectList& other = *stage.counterparts;
    if (i < other.size() && other[i]) {
        paint(*other[i], highlight);
        if (disableCounterpartCollider)
            if (auto collider = other[i]->getComponent<engine::BoxCollider>()) collider->setEnabled(false);
    }
}

// Stages 1 to 5 in turn; in each, only the first matching entry is acted on.
inline void scanFirstMatchPerStage(const std::string& name, const PickStages& stages,
                                   const std::function<void()>& bookkeeping,
                                   const std::shared_ptr<engine::Material>& highlight,
                                   const std::function<bool(int stage)>& disablesCounterpartCollider) {
    for (int s = 0; s < 5; ++s) {
        const std::vector<std::string>& table = *stages[static_cast<std::size_t>(s)].keywords;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (!nameHolds(name, table[i])) continue;
            actOnMatch(stages[static_cast<std::size_t>(s)], i, bookkeeping, highlight, disablesCounterpartCollider(s + 1));
            break;
        }
    }
}

}  // namespace script
