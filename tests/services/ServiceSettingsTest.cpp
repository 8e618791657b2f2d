/*
 * Checks how the settings text becomes a collector address, a token and the answer of uploads(),
 * and what a bad value costs. Faults are added to the caller's list of errors, and a settings
 * object still comes back.
 */
#include <gtest/gtest.h>

#include "engine/services/ServiceSettings.h"

using engine::parseServiceSettings;

TEST(ServiceSettings, ReadsTheCollectorTheTokenAndTheOptOut) {
    std::vector<std::string> errors;
    auto s = parseServiceSettings(
        R"({"attribution_key": "k", "analytics_url": "https://c.example:8443/v1/batch", "analytics_token": "t"})",
        errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(s.analyticsUrl, "https://c.example:8443/v1/batch");
    EXPECT_EQ(s.analyticsToken, "t");
    // "analytics" is left out here, which counts as on.
    EXPECT_TRUE(s.uploads());
    s = parseServiceSettings(R"({"analytics_url": "http://127.0.0.1:9/v1/batch", "analytics": false})",
                             errors);
    EXPECT_FALSE(s.uploads());
    s = parseServiceSettings(R"({"analytics_url": "http://127.0.0.1:9/v1/batch", "analytics": true})",
                             errors);
    EXPECT_TRUE(s.uploads());
    s = parseServiceSettings(R"({"attribution_key": "k"})", errors);
    EXPECT_FALSE(s.uploads());  // no collector: everything stays local
    // All four calls share this list, so one check covers them.
    EXPECT_TRUE(errors.empty());
}

TEST(ServiceSettings, EachFaultCostsItsKeyWithOneLineThatQuotesNoValue) {
    const std::string secret = "s3cr3t-value-91";
    struct Case {
        std::string text;
        const char* says;
        bool uploads;
    };
    // The secret sits inside the faulty values, so a message that quoted its input would be
    // caught. A bad token costs only the token and uploads stay on; an "analytics" that is not a
    // boolean turns them off, so a garbled opt-out is not read as consent.
    const std::vector<Case> cases = {
        {"{\"analytics_url\": [\"" + secret + "\"]}", "\"analytics_url\" is not a string", false},
        {"{\"analytics_url\": \"ftp://" + secret + "/v1\"}", "not an http:// or https:// address", false},
        {"{\"analytics_url\": \"http:///" + secret + "\"}", "not an http:// or https:// address", false},
        {"{\"analytics_url\": \"http://h/ " + secret + "\"}", "not an http:// or https:// address", false},
        {"{\"analytics_url\": \"http://h/v1\", \"analytics_token\": 7}",
         "\"analytics_token\" is not a string", true},
        {"{\"analytics_url\": \"http://h/v1\", \"analytics\": \"" + secret + "\"}", "is not true or false",
         false},
        {"{\"analytics_url\": \"http://h/v1\", \"analytics\": 0}", "is not true or false", false},
        {"{\"analytics_url\": \"" + secret, "not a JSON object", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> errors;
        auto s = parseServiceSettings(c.text, errors);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        // Matters most for the cut-off JSON, where a parser's own message can repeat the text it
        // stopped at.
        EXPECT_EQ(errors[0].find(secret), std::string::npos) << errors[0];
        EXPECT_EQ(s.uploads(), c.uploads);
    }
}
