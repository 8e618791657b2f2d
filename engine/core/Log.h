// Log: the game's debug and error lines, and analytics events, with the time they happened.
//
// Every line goes to each attached sink as (time, kind, text). Lines written from other
// threads (the analytics worker) are queued and handed to the sinks by the main loop, so a
// headless run's log stays deterministic. Lines written before the first sink is attached
// (the engine's constructor reports a corrupt store or a broken scene list before a run has
// attached its log) are kept and handed to that first sink, so no early error is lost.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class LogKind { Log, Error, Event };

const char* logKindName(LogKind kind);  // "log", "error", "event"

struct LogLine {
    double time = 0;  // seconds since start
    LogKind kind = LogKind::Log;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;
    // Early lines kept for the first sink at most; past this only a count is kept.
    static constexpr std::size_t kMaxEarlyLines = 1000;

    void debug(const std::string& text) { write(LogKind::Log, text); }
    void error(const std::string& text) { write(LogKind::Error, text); }
    void event(const std::string& name) { write(LogKind::Event, name); }
    void write(LogKind kind, const std::string& text);

    // Safe from any thread: queued until the main loop calls drainQueued().
    void writeFromWorker(LogKind kind, const std::string& text);
    void drainQueued();

    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // The first sink ever attached receives every line written before it, first.
    int addSink(Sink sink);
    void removeSink(int id);

    // Everything written so far, kept for tests and the dump.
    const std::vector<LogLine>& history() const { return history_; }
    void setKeepHistory(bool keep) { keepHistory_ = keep; }

private:
    void deliver(const LogLine& line);

    std::function<double()> clock_;
    std::vector<std::pair<int, Sink>> sinks_;
    int nextSinkId_ = 1;
    std::vector<LogLine> history_;
    bool keepHistory_ = true;
    bool sinkAttached_ = false;
    std::vector<LogLine> early_;
    std::size_t earlyDropped_ = 0;
    std::mutex queueMutex_;
    std::vector<std::pair<LogKind, std::string>> queued_;
};

// Formats a line as the headless runner writes it: TIME<TAB>KIND<TAB>TEXT.
std::string formatLogLine(const LogLine& line);

}  // namespace engine
