// HttpTransport: the desktop's transport, a blocking HTTP(S) POST made on the uploader's worker
// thread (never in a frame). The HTTP client itself is a plugin (HttpClient.h) loaded on the
// first batch, so a run that sends nothing never loads TLS or HTTP code; where the plugin
// cannot be loaded, every batch fails as an unreachable network would and stays queued.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/services/UploadTransport.h"

namespace engine {

class HttpClient;

class HttpTransport : public UploadTransport {
public:
    HttpTransport();
    ~HttpTransport() override;
    void post(const UploadRequest& request, Done done) override;
    void cancel() override;

private:
    // The plugin's client, loaded on first use; null (with loadError_) when it cannot be.
    HttpClient* client();

    std::mutex mutex_;
    std::unique_ptr<HttpClient> client_;
    std::string loadError_;
    bool tried_ = false;
    bool cancelled_ = false;
};

// Splits "http://host:port/path" into "http://host:port" and "/path" ("/" when none).
bool splitUrl(const std::string& url, std::string& origin, std::string& path);

}  // namespace engine
