// HttpClient: the blocking HTTP(S) POST behind the desktop's HttpTransport. It lives in a
// plugin of its own (libspotfake_http.so, engine/services/http/), which alone links cpp-httplib
// and OpenSSL; HttpTransport loads it on the first batch it sends.
#pragma once

#include <string>

#include "engine/services/UploadTransport.h"

namespace engine {

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // POSTs `request` (its url already split into ORIGIN "scheme://host:port" and PATH);
    // blocks until the answer, a timeout or cancel().
    virtual UploadResponse post(const std::string& origin, const std::string& path,
                                const UploadRequest& request) = 0;
    // Ends a request in progress and every later one. Any thread.
    virtual void cancel() = 0;
};

// The plugin's one export: extern "C" HttpClient* spotfake_make_http_client().
using MakeHttpClient = HttpClient* (*)();
inline constexpr const char* kHttpClientPlugin = "spotfake_http";
inline constexpr const char* kMakeHttpClient = "spotfake_make_http_client";

}  // namespace engine
