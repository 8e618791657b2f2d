// UploadTransport: how a batch leaves the device, behind one small interface: HTTP on the
// desktop (HttpTransport), the page's fetch in a browser, a double in tests.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct UploadRequest {
    std::string url;    // http(s)://HOST[:PORT]/PATH
    std::string token;  // sent as "Authorization: Bearer TOKEN" when not empty
    std::string body;   // application/json
};

struct UploadResponse {
    int status = 0;       // the HTTP status; 0 when no answer came (network, timeout)
    std::string body;     // the answer's body (at most a few KB kept)
    int retryAfter = -1;  // Retry-After in seconds, when the answer had one
    std::string error;    // why there was no answer
};

class UploadTransport {
public:
    using Done = std::function<void(const UploadResponse&)>;
    virtual ~UploadTransport() = default;
    // Sends `request`; `done` runs once with the answer, either before post returns (a
    // transport that blocks, on the uploader's own thread) or later on the main thread.
    virtual void post(const UploadRequest& request, Done done) = 0;
    // Ends a request in progress as soon as it can (the app is exiting). Any thread.
    virtual void cancel() {}
};

// The transport when no collector is known this run (the settings could not be fetched):
// every batch waits, kept in the queue for a run that can send it.
class HeldTransport : public UploadTransport {
public:
    void post(const UploadRequest&, Done done) override {
        UploadResponse r;
        r.error = "the settings could not be fetched, so no collector is known";
        done(r);
    }
};

}  // namespace engine
