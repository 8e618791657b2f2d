// The HTTP client plugin (libspotfake_http.so): cpp-httplib with OpenSSL. One connection is
// kept between batches.
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "engine/services/HttpClient.h"

namespace engine {

namespace {

constexpr std::size_t kKeptBody = 4096;

// The mutex guards the fields below but is not held during the request itself, so cancel() can get
// in while a post waits on the network.
class CppHttplibClient : public HttpClient {
public:
    UploadResponse post(const std::string& origin, const std::string& path, const UploadRequest& request) override {
        UploadResponse response;
        std::shared_ptr<httplib::Client> client;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Nothing clears cancelled_, so once cancel() has run, later posts on this object
            // return here without connecting.
            if (cancelled_) {
                response.error = "cancelled";
                return response;
            }
            if (!client_ || origin_ != origin) {
                client_ = std::make_shared<httplib::Client>(origin);
                client_->set_connection_timeout(5, 0);
                client_->set_read_timeout(10, 0);
                client_->set_write_timeout(10, 0);
                client_->set_keep_alive(true);
                origin_ = origin;
            }
            // This local share keeps the client alive for the request even if another post
            // replaces or resets client_ meanwhile.
            client = client_;
        }
        httplib::Headers headers;
        if (!request.token.empty()) headers.emplace("Authorization", "Bearer " + request.token);
        auto result = client->Post(path, headers, request.body, "application/json");
        if (!result) {
            response.error = httplib::to_string(result.error());
            // A connection the server closed is not reused for the next try.
            std::lock_guard<std::mutex> guard(mutex_);
            // Another post may have put a new client in place since the lock was released; only
            // the one that failed is dropped.
            if (client_ == client) client_.reset();
        } else {
            response.status = result->status;
            response.body = result->body.substr(0, kKeptBody);
            if (result->has_header("Retry-After")) {
                const std::string value = result->get_header_value("Retry-After");
                char* end = nullptr;
                long seconds = std::strtol(value.c_str(), &end, 10);
                // The whole value must be a number: "120" gives 120 and "100000" is capped at
                // 86400, a day, while an empty value, "120s" or an HTTP date leaves retryAfter as
                // it was.
                if (end != value.c_str() && *end == '\0' && seconds >= 0)
                    response.retryAfter = static_cast<int>(std::min(seconds, 86400L));
            }
        }
        return response;
    }

    void cancel() override {
        std::lock_guard<std::mutex> guard(mutex_);
        cancelled_ = true;
        if (client_) client_->stop();
    }

private:
    std::mutex mutex_;
    std::string origin_;  // scheme://host:port of the kept client
    std::shared_ptr<httplib::Client> client_;
    bool cancelled_ = false;
};

}  // namespace

}  // namespace engine

// C linkage keeps the exported name unmangled, so it can be looked up by name. The caller owns the
// object.
extern "C" __attribute__((visibility("default"))) engine::HttpClient* spotfake_make_http_client() {
    return new engine::CppHttplibClient();
}
