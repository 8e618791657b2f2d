// A control's fields load in the order its type declares them, whatever the file's order.
#include "engine/ui/Controls.h"
#include "support/Recorder.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneFile, FieldsLoadInTheOrderTheTypeDeclaresThem) {
    // "value" sorts before "wholeNumbers" and "maxValue" in the file; the range and the
    // rounding still apply to it.
    uitest::UiRun e{engine::EngineConfig{}};
    test::adoptJson(e, R"js({"name": "T", "objects": [{"name": "s", "components": [
        {"type": "Slider", "value": 2.6, "wholeNumbers": true, "maxValue": 5}]}]})js"_json);
    EXPECT_EQ(e.scene().find("s")->getComponent<engine::Slider>()->value(), 3.0f);
}

}  // namespace
