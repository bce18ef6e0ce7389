// The command-line target parses arguments and runs no game, so the run that app/headless.cpp
// starts after parsing is not linked in; these stand in for it and must never be reached.
#include <cstdlib>

#include "app/bot/bot.h"
#include "app/replay/replay.h"
#include "app/run.h"

namespace app {

std::variant<std::unique_ptr<Run>, int> startRun(const RunOptions&, std::unique_ptr<engine::Clock>, bool, std::ostream&,
                                                 std::ostream&) {
    std::abort();
}
long framesToRun(const RunOptions&, long) { std::abort(); }
long autoplayFrames(const RunOptions&) { std::abort(); }
int finishRun(Run&, const RunOptions&, long, std::ostream&) { std::abort(); }
RunLog::~RunLog() = default;
void RunLog::write(const engine::LogRecord&) { std::abort(); }

}  // namespace app

namespace app::replay {

int runReplayHeadless(const RunOptions&, std::ostream&, std::ostream&) { std::abort(); }
std::variant<std::unique_ptr<Recorder>, int> startRecording(const RunOptions&, Run&, bool, std::ostream&) { std::abort(); }
Recorder::~Recorder() = default;
void Recorder::runFrame(engine::World&, double) { std::abort(); }
std::string Recorder::finish(engine::World&) { std::abort(); }

}  // namespace app::replay

namespace app::bot {

void Bot::tick(engine::World&) { std::abort(); }

}  // namespace app::bot
