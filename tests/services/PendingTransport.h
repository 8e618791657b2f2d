// PendingTransport: a transport that answers when the test says so, as the page's fetch
// answers on a later turn of the main loop. It keeps every request with its completion;
// the test answers them in any order, or never.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/UploadTransport.h"

namespace servicestest {

class PendingTransport : public engine::UploadTransport {
public:
    struct Call {
        engine::UploadRequest request;
        Done done;
        bool answered = false;
        nlohmann::json body() const { return nlohmann::json::parse(request.body); }
    };

    void post(const engine::UploadRequest& request, Done done) override {
        calls_.push_back({request, std::move(done)});
    }
    // Answers call `i` with `status` (0: no answer came); {"stored": N} for a 2xx.
    void answer(std::size_t i, int status) {
        Call& c = calls_.at(i);
        c.answered = true;
        engine::UploadResponse r;
        r.status = status;
        if (status == 0) r.error = "the network went away";
        if (status >= 200 && status < 300)
            r.body = "{\"stored\": " + std::to_string(c.body()["records"].size()) + "}";
        auto done = std::move(c.done);
        done(r);
    }
    const std::vector<Call>& calls() const { return calls_; }
    std::size_t unanswered() const {
        std::size_t n = 0;
        for (auto& c : calls_) n += c.answered ? 0 : 1;
        return n;
    }

private:
    std::vector<Call> calls_;
};

}  // namespace servicestest
