// The attribution client and its key on their own floor: the connection's line, the key's tag,
// the key read from the settings and never written out.
#include "engine/services/Attribution.h"
#include "services/ServicesFloor.h"
#include "services/ServicesTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

using engine::AppStore;
using engine::Attribution;
using servicestest::configFor;
using servicestest::EnvKey;
using servicestest::expectKeyNowhere;
using servicestest::readFile;
using servicestest::readLines;
using servicestest::ServicesFloor;
using servicestest::TempDir;
using servicestest::writeText;

namespace {

const std::string kKey = "sk_live_9f8e7d6c5b4a39281706";

}  // namespace

TEST(Attribution, ConnectRecordsTimeStoreAndKeyTag) {
    TempDir dir;
    ServicesFloor e{configFor(dir)};
    e.frame(0.25);
    auto client = Attribution::getInstance(e, kKey);
    client.setAppStoreType(AppStore::GooglePlay);
    EXPECT_TRUE(client.connect());
    e.frame(0.25);
    client.setAppStoreType(AppStore::AppStore);
    EXPECT_TRUE(client.connect());
    // An empty key may still connect: its line carries "none" as the tag. The store was never set
    // on this client, so it is "Other" and not the AppStore set on the client before.
    auto none = Attribution::getInstance(e, "");
    EXPECT_TRUE(none.connect());

    auto lines = readLines(dir.path / "attribution.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(lines[0].rfind("{\"time\":", 0), 0u) << lines[0];
    EXPECT_DOUBLE_EQ(first.at("time").get<double>(), 0.25);
    EXPECT_EQ(first.at("store"), "GooglePlay");
    EXPECT_EQ(first.at("key"), Attribution::keyTag(kKey));
    EXPECT_EQ(nlohmann::json::parse(lines[1]).at("store"), "AppStore");
    auto third = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(third.at("store"), "Other");
    EXPECT_EQ(third.at("key"), "none");
    expectKeyNowhere(e.log(), dir, kKey);
}

TEST(Attribution, KeyTagIsEightHexDigitsThatTellKeysApart) {
    const std::string tag = Attribution::keyTag(kKey);
    ASSERT_EQ(tag.size(), 8u);
    EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos) << tag;
    EXPECT_EQ(tag, Attribution::keyTag(kKey));
    EXPECT_NE(tag, Attribution::keyTag(kKey + "x"));
    EXPECT_NE(Attribution::keyTag("a"), Attribution::keyTag("b"));
    // The empty key is a case of its own and not a hash; "none" cannot be mistaken for a tag,
    // which has eight hex digits.
    EXPECT_EQ(Attribution::keyTag(""), "none");
    // Stable across runs and builds: FNV-1a 64 of "a", its halves folded together.
    EXPECT_EQ(Attribution::keyTag("a"), "296230c0");
}

TEST(Attribution, ConnectCreatesTheDataFolderAndReportsAFailedWrite) {
    TempDir dir;
    {
        engine::EngineConfig c;
        // Neither "new" nor "folder" exists yet, so connect has to create both levels.
        c.dataDir = dir.path / "new" / "folder";
        ServicesFloor e{c};
        EXPECT_TRUE(Attribution::getInstance(e, kKey).connect());
        EXPECT_EQ(readLines(c.dataDir / "attribution.jsonl").size(), 1u);
    }
    {
        writeText(dir.path / "plain-file", "x");
        engine::EngineConfig c;
        c.dataDir = dir.path / "plain-file";  // not a folder: nothing can be written there
        ServicesFloor e{c};
        EXPECT_FALSE(Attribution::getInstance(e, kKey).connect());
        // back() of an empty list is undefined, so the test stops here if nothing was logged.
        ASSERT_FALSE(e.log().history().empty());
        EXPECT_EQ(e.log().history().back().kind, engine::LogKind::Error);
        // The whole history is searched, not just the last line, as no line may quote the key.
        for (auto& line : e.log().history()) EXPECT_EQ(line.text.find(kKey), std::string::npos);
    }
}

TEST(AttributionKey, FromTheEnvironmentElseFromSettings) {
    TempDir dir;
    writeText(dir.path / "settings.json", R"({"attribution_key": "from-settings-123"})");
    ServicesFloor e{configFor(dir)};
    {
        // The settings file holds a key too, so this shows that the environment comes first.
        EnvKey env("from-env-456");
        EXPECT_EQ(e.services().attributionKeyFromSettings(), "from-env-456");
    }
    {
        // nullptr means that the environment gives no key, so one set on the machine running the
        // tests does not answer instead.
        EnvKey env(nullptr);
        EXPECT_EQ(e.services().attributionKeyFromSettings(), "from-settings-123");
    }
    {
        EnvKey env(nullptr);
        ServicesFloor noData;
        EXPECT_EQ(noData.services().attributionKeyFromSettings(), "");
        // The same floor gave a key from this file a moment ago; now that it is gone the answer is
        // empty, so no earlier key is kept. A missing file and one without attribution_key are
        // ordinary cases and log no error.
        std::filesystem::remove(dir.path / "settings.json");
        EXPECT_EQ(e.services().attributionKeyFromSettings(), "");
        writeText(dir.path / "settings.json", R"({"music": true})");
        EXPECT_EQ(e.services().attributionKeyFromSettings(), "");
    }
    EXPECT_TRUE(e.log().history().empty());
}

TEST(AttributionKey, MalformedSettingsGiveOneErrorLineThatNeverQuotesTheKey) {
    // Without this, a key in the environment would be returned in place of the empty one expected
    // for each bad file.
    EnvKey env(nullptr);
    struct Case {
        const char* what;
        std::string text;
    };
    // In the second row the key itself could be read in full, but text after the closing brace
    // still makes the whole file bad.
    const std::vector<Case> cases = {
        {"cut short", "{\"attribution_key\": \"" + kKey},
        {"trailing garbage", "{\"attribution_key\": \"" + kKey + "\"} x"},
        {"not an object", "[\"" + kKey + "\"]"},
        {"not a string", "{\"attribution_key\": [\"" + kKey + "\"]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and floor for each row, so the single error line counted below belongs to
        // this row.
        TempDir dir;
        writeText(dir.path / "settings.json", c.text);
        ServicesFloor e{configFor(dir)};
        EXPECT_EQ(e.services().attributionKeyFromSettings(), "");
        ASSERT_EQ(e.log().history().size(), 1u);
        EXPECT_EQ(e.log().history()[0].kind, engine::LogKind::Error);
        EXPECT_NE(e.log().history()[0].text.find("settings.json"), std::string::npos);
        expectKeyNowhere(e.log(), dir, kKey);
    }
}
