// HttpTransport: the desktop's transport, a blocking HTTP(S) POST with cpp-httplib, made on
// the uploader's worker thread (never in a frame). One connection is kept between batches.
#pragma once

#include <memory>
#include <mutex>

#include "engine/services/UploadTransport.h"

namespace httplib {
class Client;
}

namespace engine {

class HttpTransport : public UploadTransport {
public:
    HttpTransport();
    ~HttpTransport() override;
    void post(const UploadRequest& request, Done done) override;
    void cancel() override;

private:
    std::mutex mutex_;
    std::string origin_;  // scheme://host:port of the kept client
    std::shared_ptr<httplib::Client> client_;
    bool cancelled_ = false;
};

// Splits "http://host:port/path" into "http://host:port" and "/path" ("/" when none).
bool splitUrl(const std::string& url, std::string& origin, std::string& path);

}  // namespace engine
