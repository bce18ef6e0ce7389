#pragma once
// Catches anything the engine logs above info while a benchmark runs, so that a benchmark that
// runs into a warning or an error fails instead of reporting a number.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.h"

namespace bench_support {

class LogWatch final : public engine::LogSink {
public:
    LogWatch() { engine::addLogSink(this); }
    ~LogWatch() override { engine::removeLogSink(this); }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    void write(const engine::LogRecord& record) override {
        if (record.level == engine::LogLevel::Info || !first_.empty()) return;
        first_ = "engine logged: " + record.message;
    }
    // False (and the benchmark marked as failed) when something was logged.
    bool verify(benchmark::State& state) const {
        if (first_.empty()) return true;
        state.SkipWithError(first_.c_str());
        return false;
    }

private:
    std::string first_;
};

}  // namespace bench_support
