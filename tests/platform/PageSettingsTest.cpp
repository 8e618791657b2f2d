// What the web page does with its settings and its progress: the settings text read as the
// desktop reads its file, and the keys whose change is made safe at once.
#include "engine/platform/PageSettings.h"
#include "engine/platform/ProgressWatch.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

namespace {

// Settings texts go through attributionKeyInSettings, and each case checks both results: the key
// returned and the problem text left in the out parameter. The second test keeps one Prefs store
// and one ProgressWatch side by side and asks the watch after each group of writes. The watch
// remembers what it last saw, so the order of writes and calls to changed matters there.
TEST(PageSettings, TheKeyOrAProblemWordedAsTheDesktopWordsIt) {
    struct Case {
        const char* text;
        const char* key;
        const char* problem;
    };
    // An absent key and a null both give an empty key with no problem. A value of another type, a
    // cut-off object and a top-level array give an empty key with a problem.
    const Case cases[] = {
        {R"({"attribution_key": "sk_live_1234"})", "sk_live_1234", ""},
        {R"({})", "", ""},
        {R"({"attribution_key": null})", "", ""},
        {R"({"attribution_key": 1234})", "", "settings.json: \"attribution_key\" is not a string; no attribution key is used"},
        {R"({"attribution_key": ["sk_live_1234"]})", "",
         "settings.json: \"attribution_key\" is not a string; no attribution key is used"},
        {R"({"attribution_key": "sk_live_1234")", "",
         "settings.json: unreadable or not a JSON object; no attribution key is used"},
        {R"(["sk_live_1234"])", "", "settings.json: unreadable or not a JSON object; no attribution key is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_EQ(engine::attributionKeyInSettings(c.text, problem), c.key);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(problem.find("sk_live"), std::string::npos) << "a problem never shows the key";
    }
}

TEST(ProgressWatch, AClearOrAStageKeyWrittenIsSeenOnceAndOtherKeysAreNot) {
    engine::Prefs prefs;
    // Written before the watch first looks, so this progress key belongs to the baseline and is
    // not reported as a change.
    prefs.setInt("f_clear[2]", 1);
    engine::ProgressWatch watch;
    EXPECT_FALSE(watch.changed(prefs)) << "the store as it was at the start";
    prefs.setInt("soundmute", 3939);
    prefs.setInt("otomute", 39);
    EXPECT_FALSE(watch.changed(prefs));
    for (const char* key : {"f_clear[1]", "sea_clear[5]", "sea_clear[0]", "stage[3]"}) {
        SCOPED_TRACE(key);
        prefs.setInt(key, 7);
        EXPECT_TRUE(watch.changed(prefs));
        EXPECT_FALSE(watch.changed(prefs)) << "seen once";
        prefs.setInt(key, 7);
        EXPECT_FALSE(watch.changed(prefs)) << "the same value again is no change";
    }
    // The bare word without an index does not count, nor does a progress key's name found further
    // inside a longer one.
    EXPECT_FALSE(engine::isProgressKey("stage"));
    EXPECT_FALSE(engine::isProgressKey("xf_clear[1]"));
}

}  // namespace
