/*
 * Stamps each line with the clock's time, keeps it in the history and passes it to the attached
 * sinks. Direct writes go straight through write to deliver, while worker lines wait in a
 * mutex-guarded queue until drainQueued sends them the same way. Until a first sink is attached,
 * deliver also buffers lines, which addSink then replays.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <string>

namespace engine {

const char* logKindName(LogKind kind) {
    switch (kind) {
    case LogKind::Log: return "log";
    case LogKind::Error: return "error";
    case LogKind::Event: return "event";
    }
    return "log";
}

void Log::write(LogKind kind, const std::string& text) {
    LogLine line{clock_ ? clock_() : 0.0, kind, text};
    deliver(line);
}

void Log::writeFromWorker(LogKind kind, const std::string& text) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queued_.emplace_back(kind, text);
}

void Log::drainQueued() {
    std::vector<std::pair<LogKind, std::string>> lines;
    {
        // Swapping under the lock keeps it short, and writing after its release lets a sink call
        // writeFromWorker without deadlock. Queued lines get the time of the drain.
        std::lock_guard<std::mutex> lock(queueMutex_);
        lines.swap(queued_);
    }
    for (auto& [kind, text] : lines) write(kind, text);
}

int Log::addSink(Sink sink) {
    int id = nextSinkId_++;
    sinks_.emplace_back(id, std::move(sink));
    if (!sinkAttached_) {
        sinkAttached_ = true;
        std::vector<LogLine> early;
        early.swap(early_);
        Sink& first = sinks_.back().second;
        for (const LogLine& line : early) first(line);
        if (earlyDropped_ > 0) {
            // The notice takes the last kept line's time: after 1005 early lines, 1000 are
            // replayed and it reports 5.
            double at = early.empty() ? 0.0 : early.back().time;
            first(LogLine{at, LogKind::Error, std::to_string(earlyDropped_) + " earlier log lines were dropped"});
        }
    }
    return id;
}

void Log::removeSink(int id) {
    std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

void Log::deliver(const LogLine& line) {
    if (keepHistory_) history_.push_back(line);
    if (!sinkAttached_) {
        if (early_.size() < kMaxEarlyLines) early_.push_back(line);
        else ++earlyDropped_;
    }
    for (auto& [id, sink] : sinks_) sink(line);
}

std::string formatLogLine(const LogLine& line) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", line.time);
    std::string text = line.text;
    // One line per entry: a newline inside a text would break the format.
    for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos;) {
        text.replace(i, 1, "\\n");
        i += 2;
    }
    return std::string(time) + "\t" + logKindName(line.kind) + "\t" + text;
}

}  // namespace engine
