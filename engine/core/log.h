#pragma once
// The debug log: info, warning and error lines, fanned out to every installed sink.
// Safe to call from any thread; sinks are called under the log's lock.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogRecord {
    LogLevel level;
    std::string message;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogRecord& record) = 0;
};

void addLogSink(LogSink* sink);
void removeLogSink(LogSink* sink);

namespace Debug {
void log(std::string_view message);
void logWarning(std::string_view message);
void logError(std::string_view message);
void write(LogLevel level, std::string_view message);
}  // namespace Debug

// Records every line logged while it is alive. Tests and the headless program use it.
class LogCapture : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void write(const LogRecord& record) override;
    std::vector<LogRecord> records() const;
    // True when some line of that level (any level when omitted) contains `text`.
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    int count(LogLevel level) const;
    void clear();

private:
    std::vector<LogRecord> records_;
};

}  // namespace engine
