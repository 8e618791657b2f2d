/*
 * Sends an upload by splitting its address, fetching the plugin's client and blocking in its
 * post(); each path ends in one call of `done`. mutex_ guards the client and the flags, but is not
 * held during the request itself.
 */
#include "engine/services/HttpTransport.h"

#include "engine/services/HttpClient.h"
#include "engine/services/Outbox.h"
#include "engine/services/PluginLibrary.h"

namespace engine {

bool splitUrl(const std::string& url, std::string& origin, std::string& path) {
    std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::size_t slash = url.find('/', scheme + 3);
    origin = url.substr(0, slash);
    path = slash == std::string::npos ? "/" : url.substr(slash);
    return origin.size() > scheme + 3;
}

HttpTransport::HttpTransport() = default;
HttpTransport::~HttpTransport() = default;

HttpClient* HttpTransport::client() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (cancelled_) return nullptr;
    if (!tried_) {
        // Set before the attempt, so a plugin that fails to load is not tried again by this
        // transport; loadError_ keeps the reason for later posts.
        tried_ = true;
        static PluginLibrary plugin(kHttpClientPlugin);  // loaded once a process, never unloaded
        auto make = reinterpret_cast<MakeHttpClient>(plugin.symbol(kMakeHttpClient));
        if (make) client_.reset(make());
        if (!client_) loadError_ = plugin.why();
    }
    return client_.get();
}

void HttpTransport::post(const UploadRequest& request, Done done) {
    UploadResponse response;
    std::string origin, path;
    if (!splitUrl(request.url, origin, path)) {
        response.error = "not an http:// or https:// address";
    } else if (HttpClient* http = client()) {
        // client() has released mutex_ by now; otherwise cancel() could not get in to end a
        // request in progress.
        response = http->post(origin, path, request);
    } else {
        std::lock_guard<std::mutex> guard(mutex_);
        response.error = cancelled_ ? "cancelled" : loadError_;
    }
    done(response);
}

void HttpTransport::cancel() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Stays set, so later posts get no client, and a plugin not yet loaded is never loaded.
    cancelled_ = true;
    if (client_) client_->cancel();
}

}  // namespace engine

namespace engine {

std::unique_ptr<UploadTransport> makePlatformTransport() { return std::make_unique<HttpTransport>(); }

}  // namespace engine
