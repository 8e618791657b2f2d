/*
 * Follows the way from a shared library named by its bare name, through a function looked up in
 * it, to the HTTP client that function makes, and then the transport that posts with a callback.
 * Failures come back as values: a null symbol with a reason in why(), or a response with status 0
 * and an error text. No case needs a server to answer.
 */
#include <gtest/gtest.h>

#include "engine/services/HttpClient.h"
#include "engine/services/HttpTransport.h"
#include "engine/services/PluginLibrary.h"

namespace {

TEST(PluginLibrary, AMissingPluginIsNotLoadedAndSaysWhichFileItLookedFor) {
    engine::PluginLibrary plugin("spotfake_no_such_plugin");
    EXPECT_FALSE(plugin.loaded());
    EXPECT_EQ(plugin.symbol(engine::kMakeHttpClient), nullptr);
    EXPECT_NE(plugin.why().find("libspotfake_no_such_plugin.so"), std::string::npos) << plugin.why();
}

TEST(PluginLibrary, TheHttpPluginLoadsMakesAClientAndNamesASymbolItLacks) {
    engine::PluginLibrary plugin(engine::kHttpClientPlugin);
    ASSERT_TRUE(plugin.loaded()) << plugin.why();
    EXPECT_EQ(plugin.symbol("spotfake_no_such_function"), nullptr);
    // A failed lookup in a loaded library leaves its reason in why() and must not spoil the lookup
    // that follows.
    EXPECT_NE(plugin.why().find("spotfake_no_such_function"), std::string::npos) << plugin.why();
    auto make = reinterpret_cast<engine::MakeHttpClient>(plugin.symbol(engine::kMakeHttpClient));
    ASSERT_NE(make, nullptr) << plugin.why();
    // Declared after plugin, so the client is destroyed first, while the library object that
    // supplied its code still exists.
    std::unique_ptr<engine::HttpClient> client(make());
    ASSERT_NE(client, nullptr);
    // Cancelled before it sends: no connection is tried, the answer says why.
    client->cancel();
    engine::UploadRequest request{"http://127.0.0.1:9/v1/batch", "", "{}"};
    engine::UploadResponse response = client->post("http://127.0.0.1:9", "/v1/batch", request);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, "cancelled");
}

}  // namespace

namespace {

TEST(HttpTransport, ABadAddressIsRefusedAndACancelledTransportAnswersCancelled) {
    struct Case {
        const char* url;
        bool cancelFirst;
        const char* error;
    };
    for (const Case& c : {Case{"127.0.0.1:9/v1/batch", false, "not an http:// or https:// address"},
                          Case{"http://127.0.0.1:9/v1/batch", true, "cancelled"}}) {
        engine::HttpTransport transport;
        if (c.cancelFirst) transport.cancel();
        engine::UploadResponse answer;
        int calls = 0;
        transport.post({c.url, "", "{}"}, [&](const engine::UploadResponse& r) {
            answer = r;
            ++calls;
        });
        // Checked with no wait, so in both cases the callback must have run, once, before post()
        // returns.
        EXPECT_EQ(calls, 1) << c.url;
        EXPECT_EQ(answer.status, 0) << c.url;
        EXPECT_EQ(answer.error, c.error) << c.url;
    }
}

}  // namespace
