/*
 * Hands each log line to the installed sinks in the order they were added, and offers a sink that
 * stores the lines for later queries. One recursive mutex for the whole process covers the sink
 * list, the writing of a line and the captured records, so a query from another thread waits until
 * the current line has reached every sink.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <mutex>

namespace engine {
namespace {
// Recursive so that a sink called under the lock can take it again on the same thread, for
// instance to read a capture.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex m;
    return m;
}
std::vector<LogSink*>& sinks() {
    static std::vector<LogSink*> s;
    return s;
}
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

// The list keeps the bare pointer and does not own it, so a sink has to be removed before it dies.
void addLogSink(LogSink* sink) {
    std::lock_guard lock(logMutex());
    sinks().push_back(sink);
}

void removeLogSink(LogSink* sink) {
    std::lock_guard lock(logMutex());
    auto& s = sinks();
    // Drops every equal entry, so one call undoes several adds of the same sink.
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

namespace Debug {
void write(LogLevel level, std::string_view message) {
    std::lock_guard lock(logMutex());
    LogRecord record{level, std::string(message)};
    for (LogSink* sink : sinks()) sink->write(record);
}
void log(std::string_view message) { write(LogLevel::Info, message); }
void logWarning(std::string_view message) { write(LogLevel::Warning, message); }
void logError(std::string_view message) { write(LogLevel::Error, message); }
}  // namespace Debug

LogCapture::LogCapture() { addLogSink(this); }
LogCapture::~LogCapture() { removeLogSink(this); }

// Takes no lock itself, as Debug::write() already holds it.
void LogCapture::write(const LogRecord& record) { records_.push_back(record); }

std::vector<LogRecord> LogCapture::records() const {
    std::lock_guard lock(logMutex());
    return records_;
}

bool LogCapture::contains(std::string_view text) const {
    std::lock_guard lock(logMutex());
    return std::any_of(records_.begin(), records_.end(),
                       [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; });
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(logMutex());
    return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
        return r.level == level && r.message.find(text) != std::string::npos;
    });
}

int LogCapture::count(LogLevel level) const {
    std::lock_guard lock(logMutex());
    return static_cast<int>(
        std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) { return r.level == level; }));
}

void LogCapture::clear() {
    std::lock_guard lock(logMutex());
    records_.clear();
}

}  // namespace engine
