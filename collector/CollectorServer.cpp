/*
 * Serves the upload endpoint, the report pages and a health check over one httplib server. An
 * upload passes the token, size, content type, format and rate checks in that order, then waits in
 * writer_ until its group is stored, while reports read store_ directly. Refusals made by the
 * upload handler go through one helper that answers in JSON and limits how many lines reach the
 * log. Call bind() before serve(), which blocks until the server stops.
 */
#include "collector/CollectorServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "collector/BatchParser.h"
#include "collector/ReportPage.h"

namespace collector {

namespace {

// A reason may quote text from the request; with replace, invalid UTF-8 in it cannot make dump
// throw.
std::string errorBody(const std::string& reason) {
    return nlohmann::json{{"error", reason}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The page may post from another origin (the game's web page is served apart from the
// collector): the token, not the origin, is what lets a batch in.
void allowCrossOrigin(httplib::Response& res) {
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Access-Control-Allow-Methods", "POST, GET, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    res.set_header("Access-Control-Expose-Headers", "Retry-After");
    res.set_header("Access-Control-Max-Age", "86400");
}

// Parameters and letter case are ignored, so "Application/JSON; charset=utf-8" passes. A missing
// header gives an empty string and passes too.
bool isJsonContentType(const std::string& type) {
    std::string base = type.substr(0, type.find(';'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = char(std::tolower(static_cast<unsigned char>(c)));
    return base.empty() || base == "application/json";
}

}  // namespace

// Differences are gathered over the whole token with no early exit, so the time taken does not
// tell how many leading characters were right. The length test comes first and keeps the indexing
// in range: for token abc the header must be exactly 10 characters. An empty configured token
// matches nothing.
bool bearerMatches(const std::string& header, const std::string& token) {
    const std::string prefix = "Bearer ";
    if (token.empty() || header.size() != prefix.size() + token.size() ||
        header.compare(0, prefix.size(), prefix))
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        diff |= static_cast<unsigned char>(header[prefix.size() + i] ^ token[i]);
    return diff == 0;
}

// limiter_ is built from options_ and not from the parameter, which has been moved from by then.
// Members are initialized in the order of their declaration, so options_ has to be declared before
// limiter_.
CollectorServer::CollectorServer(EventStore& store, CollectorOptions options, LogLine log)
    : http_(std::make_unique<httplib::Server>()),
      store_(store),
      options_(std::move(options)),
      log_(std::move(log)),
      limiter_(options_.rateLimit),
      writer_(store) {
    routes();
}

CollectorServer::~CollectorServer() { stop(); }

void CollectorServer::routes() {
    auto& s = *http_;
    // Copied to a local so that the lambda does not capture this. httplib calls the factory when
    // it starts listening and owns the pool it gets.
    int threads = options_.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    s.set_payload_max_length(kMaxBatchBytes);
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);
    s.set_keep_alive_timeout(5);
    s.set_keep_alive_max_count(1000);
    // An answer is written as its head and then its body: without this the body waits for
    // the client's delayed acknowledgement of the head, some 40 ms on every batch.
    s.set_tcp_nodelay(true);
    // Runs on the listening socket before it is bound. SO_REUSEADDR lets a restarted collector
    // take its port again while old connections linger in TIME_WAIT, and the saved descriptor is
    // what bind() needs to raise the backlog.
    s.set_socket_options([this](int fd) {
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = fd;
    });

    // What httplib answers itself (413 for a body past the limit, 404, 400 for a broken
    // request) gets the same JSON shape as ours.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        allowCrossOrigin(res);
        // Error answers that the routes wrote themselves arrive here as well; their body is kept.
        if (!res.body.empty()) return;
        const char* reason = res.status == 413   ? "larger than 1 MiB"
                             : res.status == 404 ? "no such page"
                                                 : "bad request";
        res.set_content(errorBody(reason), "application/json");
    });
    // The client gets a fixed text, and the exception's own message is not passed on.
    s.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        log_("error: a request failed inside the collector");
        res.status = 500;
        res.set_content(errorBody("internal error"), "application/json");
    });

    s.Get("/healthz",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });

    // Browsers send this preflight before a cross-origin POST that carries an Authorization
    // header, and they post only if the answer allows it.
    s.Options("/v1/batch", [](const httplib::Request&, httplib::Response& res) {
        allowCrossOrigin(res);
        res.status = 204;
    });

    s.Post("/v1/batch", [this](const httplib::Request& req, httplib::Response& res) {
        allowCrossOrigin(res);
        auto refuse = [&](int status, const std::string& reason) {
            res.status = status;
            res.set_content(errorBody(reason), "application/json");
            // A nonzero result means the log line's own budget is spent: the refusal is still
            // answered, but only counted.
            if (refusalLines_.take("refusals")) {
                ++refusalsNotLogged_;
                return;
            }
            // Reads and clears the counter in one step, so a refusal counted by another thread
            // meanwhile is kept for the next line.
            long skipped = refusalsNotLogged_.exchange(0);
            log_("refused a batch from " + req.remote_addr + ": " + std::to_string(status) + " " + reason +
                 (skipped ? " (and " + std::to_string(skipped) + " more refusals not logged)" : ""));
        };
        // The token is checked first, so a body without it is never parsed.
        if (!bearerMatches(req.get_header_value("Authorization"), options_.token))
            return refuse(401, "bad or missing token");
        if (req.body.size() > kMaxBatchBytes) return refuse(413, "larger than 1 MiB");
        if (!isJsonContentType(req.get_header_value("Content-Type")))
            return refuse(400, "Content-Type must be application/json");
        std::string reason;
        auto batch = parseBatch(req.body, reason);
        if (!batch) return refuse(400, reason);
        // A set, so an install is charged once per batch however many records it has in it: 500
        // records from one install cost one take.
        std::set<std::string> installs;
        for (auto& r : batch->records) installs.insert(r.install_id);
        for (auto& install : installs) {
            // 0 means go ahead; anything else is the wait sent to the client as Retry-After.
            if (int wait = limiter_.take(install)) {
                res.set_header("Retry-After", std::to_string(wait));
                return refuse(429, "too many batches from install " + install);
            }
        }
        try {
            // Blocks this pool thread until the group is stored, so the size of the pool bounds
            // how many batches can gather for one write. batch stays alive on this stack
            // meanwhile, as the writer holds only a pointer to it.
            StoreOutcome outcome = writer_.write(*batch);
            nlohmann::ordered_json answer;
            answer["stored"] = outcome.stored;
            if (outcome.duplicate) answer["duplicate"] = true;
            res.set_content(answer.dump(), "application/json");
        } catch (const std::exception& e) {
            log_(std::string("error: the store failed: ") + e.what());
            res.set_header("Retry-After", "5");
            refuse(503, "the store failed; send the batch again later");
        }
    });

    s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        try {
            // Reports do not pass through writer_, so the store has to cope with a report and a
            // write at the same time.
            res.set_content(reportPage(store_.report()), "text/html; charset=utf-8");
        } catch (const std::exception& e) {
            log_(std::string("error: the report failed: ") + e.what());
            res.status = 503;
            res.set_content("the report could not be read from the store", "text/plain");
        }
    });
    s.Get("/report.json", [this](const httplib::Request&, httplib::Response& res) {
        try {
            res.set_content(reportJson(store_.report()), "application/json");
        } catch (const std::exception& e) {
            log_(std::string("error: the report failed: ") + e.what());
            res.status = 503;
            res.set_content(errorBody("the report could not be read from the store"), "application/json");
        }
    });
    s.Get("/chart.js", [this](const httplib::Request&, httplib::Response& res) {
        // Opened on each request, so the script can be installed while the collector runs.
        std::ifstream in(options_.chartJs, std::ios::binary);
        if (!in) {
            // The tables still show every figure.
            res.set_content("/* Chart.js is not installed (Debian's libjs-chart.js) */", "text/javascript");
            return;
        }
        std::string js((std::istreambuf_iterator<char>(in)), {});
        res.set_header("Cache-Control", "max-age=86400");
        res.set_content(js, "text/javascript");
    });
}

// Returns the port in use, or -1 with error filled in. For port 0 that is the one the system
// chose. Calling listen() a second time on the same socket only changes its backlog.
int CollectorServer::bind(std::string& error) {
    int port = options_.port;
    if (port == 0) {
        port = http_->bind_to_any_port(options_.host);
        if (port < 0) port = -1;
    } else if (!http_->bind_to_port(options_.host, port)) {
        port = -1;
    }
    if (port < 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) +
                " (in use, or not an address of this machine)";
        return -1;
    }
    // httplib listens with a backlog of 5; hundreds of clients connecting at once need more.
    if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
    return port;
}

bool CollectorServer::serve() { return http_->listen_after_bind(); }

// The stopper thread and the destructor may both call this; once the server has stopped, the check
// turns the later call into nothing.
void CollectorServer::stop() {
    if (http_->is_running()) http_->stop();
}

}  // namespace collector
