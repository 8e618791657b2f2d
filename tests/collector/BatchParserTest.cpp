// The batch checks: a body in the wire format is read whole; anything else is refused with a
// reason that names the field.
#include <functional>

#include "CollectorTestSupport.h"
#include "collector/BatchParser.h"

namespace {

using collector::parseBatch;
using nlohmann::ordered_json;

// The accepted batch that the tests below start from. The order of its records matters, since the
// cases reach them by index: 0 is an event, 1 an attribution, 2 a dropped record. Moving one would
// make a case spoil a field of the wrong type and get another reason than it expects.
ordered_json goodBatch() {
    test::FakeInstall install;
    return test::batchOf({install.event("プレイシーン開始"), install.attribution("winter"),
                          [&] {
                              // The dropped record is an event reshaped: it loses its name and
                              // gains a count, and keeps the other fields the event came with.
                              auto r = install.event("x");
                              r.erase("name");
                              r["type"] = "dropped";
                              r["count"] = 120;
                              return r;
                          }()},
                         "0123456789abcdef0123456789abcdef");
}

// Goes both ways: the text is parsed into a batch whose fields are compared, then each record is
// printed again and compared as JSON with what was sent. The second comparison uses the unordered
// json type, so the order of the keys does not matter.
TEST(BatchParser, ReadsEveryRecordTypeWithItsProperties) {
    std::string reason;
    ordered_json sent = goodBatch();
    auto batch = parseBatch(sent.dump(), reason);
    // An assertion that ends the test, because the lines below dereference the batch; the size
    // check does the same for the indexing.
    ASSERT_TRUE(batch) << reason;
    EXPECT_EQ(batch->batch_id, "0123456789abcdef0123456789abcdef");
    ASSERT_EQ(batch->records.size(), 3u);
    EXPECT_EQ(batch->records[0].name, "プレイシーン開始");
    EXPECT_EQ(batch->records[0].scene, "F_Stage1(Test)");
    EXPECT_DOUBLE_EQ(batch->records[0].scene_time, 4.017);
    EXPECT_EQ(batch->records[1].type, collector::RecordType::Attribution);
    EXPECT_EQ(batch->records[1].utm_campaign, "winter");
    EXPECT_TRUE(batch->records[1].first_open);
    EXPECT_EQ(batch->records[2].count, 120);
    // What the export prints is what came in.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(nlohmann::json::parse(collector::recordToJson(batch->records[i])),
                  nlohmann::json::parse(sent["records"][i].dump()));
}

// Each case makes one change to a good batch, so the refusal can come from that change alone. The
// reason is matched as a substring, which leaves the parser free to word the rest, but the path of
// the field, such as records[0].seq, has to be in it.
TEST(BatchParser, RefusesEachBreakOfTheFormatNamingTheField) {
    struct Case {
        const char* what;
        std::function<void(ordered_json&)> change;
        const char* reason;  // a part of the reason
    };
    // Limits are tried one step past their edge: a name of 201 bytes against 200, a scene of 101
    // against 100, 501 records against 500. The large seq is 2^64-1, which still fits an unsigned
    // 64-bit integer, so the parser has to refuse it by range and not by type.
    std::vector<Case> cases = {
        {"unknown top field", [](ordered_json& b) { b["extra"] = 1; }, "extra: unknown field"},
        {"unknown record field", [](ordered_json& b) { b["records"][0]["colour"] = "red"; },
         "records[0].colour: unknown field"},
        {"field of another type", [](ordered_json& b) { b["records"][0]["count"] = 3; },
         "records[0].count: unknown field"},
        {"missing batch id", [](ordered_json& b) { b.erase("batch_id"); }, "batch_id: missing"},
        {"upper-case batch id", [](ordered_json& b) { b["batch_id"] = "0123456789ABCDEF0123456789ABCDEF"; },
         "batch_id"},
        {"short install id", [](ordered_json& b) { b["records"][0]["install_id"] = "abc"; },
         "records[0].install_id"},
        {"other game", [](ordered_json& b) { b["game"] = "other"; }, "game"},
        {"records not a list", [](ordered_json& b) { b["records"] = "x"; }, "records: expected an array"},
        {"no records", [](ordered_json& b) { b["records"] = ordered_json::array(); }, "records: empty"},
        {"501 records",
         [](ordered_json& b) {
             // 498 copies on top of the three records already there make 501.
             for (int i = 0; i < 498; ++i) b["records"].push_back(b["records"][0]);
         },
         "more than 500"},
        {"unknown type", [](ordered_json& b) { b["records"][0]["type"] = "click"; }, "records[0].type"},
        {"name of 201 bytes", [](ordered_json& b) { b["records"][0]["name"] = std::string(201, 'n'); },
         "records[0].name: longer than 200"},
        {"scene of 101 bytes", [](ordered_json& b) { b["records"][0]["scene"] = std::string(101, 's'); },
         "records[0].scene: longer than 100"},
        {"empty name", [](ordered_json& b) { b["records"][0]["name"] = ""; }, "records[0].name: empty"},
        {"seq negative", [](ordered_json& b) { b["records"][0]["seq"] = -1; }, "records[0].seq"},
        {"seq fraction", [](ordered_json& b) { b["records"][0]["seq"] = 1.5; }, "records[0].seq"},
        {"seq past 2^53", [](ordered_json& b) { b["records"][0]["seq"] = 18446744073709551615ull; },
         "records[0].seq"},
        {"seq as text", [](ordered_json& b) { b["records"][0]["seq"] = "17"; }, "records[0].seq"},
        {"platform", [](ordered_json& b) { b["records"][0]["platform"] = "ios"; }, "records[0].platform"},
        {"scene_time negative", [](ordered_json& b) { b["records"][0]["scene_time"] = -0.5; },
         "records[0].scene_time"},
        {"first_open as number", [](ordered_json& b) { b["records"][1]["first_open"] = 1; },
         "records[1].first_open"},
        {"key tag that is a key",
         [](ordered_json& b) { b["records"][1]["key_tag"] = "sk-live-7f3a9c21e5d0"; }, "records[1].key_tag"},
        {"dropped count 0", [](ordered_json& b) { b["records"][2]["count"] = 0; }, "records[2].count"},
        {"record not an object", [](ordered_json& b) { b["records"][1] = 5; },
         "records[1]: expected an object"},
        {"time without ms", [](ordered_json& b) { b["records"][0]["time"] = "2026-12-25T22:35:38Z"; },
         "records[0].time"},
        {"time with offset",
         [](ordered_json& b) { b["records"][0]["time"] = "2026-12-25T22:35:38.123+01:00"; },
         "records[0].time"},
        {"deeper nesting",
         [](ordered_json& b) { b["records"][0]["name"] = ordered_json::array({ordered_json::array()}); },
         "nested"},
    };
    for (auto& c : cases) {
        // Built anew for each case, so that no change carries over into the next.
        ordered_json b = goodBatch();
        c.change(b);
        std::string reason;
        EXPECT_FALSE(parseBatch(b.dump(), reason)) << c.what;
        // An expectation and not an assertion, so one failing case does not hide those after it.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

// These bodies are raw text, since what is wrong with them could not be built as a JSON object and
// dumped: cut or trailing text, bytes that are not UTF-8, a key given twice.
TEST(BatchParser, RefusesBodiesThatAreNotOneBatch) {
    std::string good = goodBatch().dump();
    std::string twice = good;
    // The six characters of "game" with its quotes are replaced by a second batch_id followed by
    // the same key. Both ids have the same value, so a parser that kept just one of them would
    // find nothing wrong.
    twice.replace(twice.find("\"game\""), 6, "\"batch_id\":\"0123456789abcdef0123456789abcdef\",\"game\"");
    // The 100000 open brackets try depth, which must end in a refusal and not in an exhausted
    // stack. The last body is one byte over the size limit.
    for (std::string body : {std::string(""), std::string("{"), std::string("[]"), std::string("null"),
                             good + "x", twice, std::string("\xff\xfe"), std::string(100000, '['),
                             std::string(collector::kMaxBatchBytes + 1, ' ')}) {
        std::string reason;
        // The message is cut to 40 characters, as some of these bodies are very long.
        EXPECT_FALSE(parseBatch(body, reason)) << body.substr(0, 40);
        EXPECT_FALSE(reason.empty());
    }
    std::string reason;
    // The loop asked for some reason; here the reason must be the repeated key.
    EXPECT_FALSE(parseBatch(twice, reason));
    EXPECT_NE(reason.find("given twice"), std::string::npos) << reason;
}

TEST(BatchParser, TimesAreRealUtcInstantsWithMilliseconds) {
    // 2028 is a leap year and 2026 is not, so 29 February passes here and fails below. The epoch
    // itself is the earliest time tried that passes; one millisecond before it is refused.
    for (const char* t : {"2026-12-25T22:35:38.123Z", "2028-02-29T00:00:00.000Z", "1970-01-01T00:00:00.000Z"})
        EXPECT_TRUE(collector::isUtcMillisTime(t)) << t;
    // One thing is wrong in each: a day, month, hour or minute out of range, a space for the T, no
    // Z, a time before 1970, four digits of fraction, and a full-width first digit, which is not
    // an ASCII digit.
    for (const char* t : {"2026-02-29T00:00:00.000Z", "2026-13-01T00:00:00.000Z", "2026-12-32T00:00:00.000Z",
                          "2026-12-25T24:00:00.000Z", "2026-12-25T22:60:00.000Z", "2026-12-25 22:35:38.123Z",
                          "2026-12-25T22:35:38.123", "1969-12-31T23:59:59.999Z", "2026-12-25T22:35:38.1234Z",
                          "２026-12-25T22:35:38.123Z"})
        EXPECT_FALSE(collector::isUtcMillisTime(t)) << t;
}

}  // namespace
