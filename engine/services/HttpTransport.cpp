#include "engine/services/HttpTransport.h"

#include <httplib.h>

#include <cstdlib>

#include "engine/services/Outbox.h"

namespace engine {

namespace {
constexpr std::size_t kKeptBody = 4096;
}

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

void HttpTransport::post(const UploadRequest& request, Done done) {
    UploadResponse response;
    std::string origin, path;
    if (!splitUrl(request.url, origin, path)) {
        response.error = "not an http:// or https:// address";
        done(response);
        return;
    }
    std::shared_ptr<httplib::Client> client;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (cancelled_) {
            response.error = "cancelled";
            done(response);
            return;
        }
        if (!client_ || origin_ != origin) {
            client_ = std::make_shared<httplib::Client>(origin);
            client_->set_connection_timeout(5, 0);
            client_->set_read_timeout(10, 0);
            client_->set_write_timeout(10, 0);
            client_->set_keep_alive(true);
            origin_ = origin;
        }
        client = client_;
    }
    httplib::Headers headers;
    if (!request.token.empty()) headers.emplace("Authorization", "Bearer " + request.token);
    auto result = client->Post(path, headers, request.body, "application/json");
    if (!result) {
        response.error = httplib::to_string(result.error());
        // A connection the server closed is not reused for the next try.
        std::lock_guard<std::mutex> guard(mutex_);
        if (client_ == client) client_.reset();
    } else {
        response.status = result->status;
        response.body = result->body.substr(0, kKeptBody);
        if (result->has_header("Retry-After")) {
            const std::string value = result->get_header_value("Retry-After");
            char* end = nullptr;
            long seconds = std::strtol(value.c_str(), &end, 10);
            if (end != value.c_str() && *end == '\0' && seconds >= 0)
                response.retryAfter = static_cast<int>(std::min(seconds, 86400L));
        }
    }
    done(response);
}

void HttpTransport::cancel() {
    std::lock_guard<std::mutex> guard(mutex_);
    cancelled_ = true;
    if (client_) client_->stop();
}

}  // namespace engine

namespace engine {

std::unique_ptr<UploadTransport> makePlatformTransport() { return std::make_unique<HttpTransport>(); }

}  // namespace engine
