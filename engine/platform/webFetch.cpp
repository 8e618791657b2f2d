// The page's upload transport: the browser's fetch, with keepalive so a batch sent as the
// page hides or closes still reaches the collector, on this origin or another (the
// collector answers the CORS preflight). The answer comes back on the main loop.
#include "engine/services/Outbox.h"
#include "engine/services/UploadTransport.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>

namespace engine {

namespace {

// Posts `body`; the answer (status, Retry-After, body or the error) goes to
// spotfake_upload_done(id, ...). The text handed over is the page's to free.
EM_JS(void, webPostBatch, (int id, const char* url, const char* token, const char* body), {
    const headers = { 'Content-Type': 'application/json' };
    const bearer = UTF8ToString(token);
    if (bearer) headers['Authorization'] = 'Bearer ' + bearer;
    const done = (status, retryAfter, text) => {
        text = String(text).slice(0, 4096);
        const size = lengthBytesUTF8(text) + 1;
        const ptr = _malloc(size);
        stringToUTF8(text, ptr, size);
        _spotfake_upload_done(id, status, retryAfter, ptr);
    };
    let request;
    try {
        // No `cache` option: a POST is never cached, and 'no-store' would also make the
        // browser skip its cache of the collector's preflight answer, so that every batch,
        // the one sent as the page closes too, would wait for an OPTIONS round trip first.
        request = fetch(UTF8ToString(url), { method: 'POST', headers: headers, body: UTF8ToString(body),
                                             keepalive: true, credentials: 'omit' });
    } catch (e) {
        setTimeout(() => done(0, -1, e), 0);
        return;
    }
    request.then((r) => r.text().then((text) => {
        const after = parseInt(r.headers.get("Retry-After") || "", 10);
        done(r.status, isNaN(after) ? -1 : after, text);
    }), (e) => done(0, -1, e));
});

std::map<int, UploadTransport::Done>& waiting() {
    static std::map<int, UploadTransport::Done> calls;
    return calls;
}

class FetchTransport : public UploadTransport {
public:
    void post(const UploadRequest& request, Done done) override {
        int id = next_++;
        waiting()[id] = std::move(done);
        webPostBatch(id, request.url.c_str(), request.token.c_str(), request.body.c_str());
    }

private:
    int next_ = 1;
};

}  // namespace

std::unique_ptr<UploadTransport> makePlatformTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void spotfake_upload_done(int id, int status, int retryAfter, char* text) {
    engine::UploadResponse response;
    response.status = status;
    response.retryAfter = retryAfter;
    (status == 0 ? response.error : response.body) = text ? text : "";
    std::free(text);
    auto& calls = engine::waiting();
    auto it = calls.find(id);
    if (it == calls.end()) return;
    auto done = std::move(it->second);
    calls.erase(it);
    done(response);
}
