// The recording reader: any bytes give a recording or one line of error ("line N: ..." unless it
// is another format or game version), never a crash; a recording it reads, written out again,
// reads back to the very same text.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "app/replay/recording.h"

namespace {

std::string writtenOut(const app::replay::Recording& rec) {
    std::string s = app::replay::formatHeader(rec.header);
    std::size_t c = 0;
    for (const app::replay::Frame& f : rec.frames) {
        for (; c < rec.checkpoints.size() && rec.checkpoints[c].frame < f.number; ++c)
            s += fmt::format("{} hash {:016x}\n", rec.checkpoints[c].frame, rec.checkpoints[c].hash);
        s += app::replay::formatFrame(f) + '\n';
    }
    for (; c < rec.checkpoints.size(); ++c)
        s += fmt::format("{} hash {:016x}\n", rec.checkpoints[c].frame, rec.checkpoints[c].hash);
    return s + fmt::format("{} end\n", rec.length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const app::replay::RecordingParse parsed = app::replay::parseRecording(in);
    if (!parsed.recording) {
        if (parsed.error.empty() || parsed.error.find('\n') != std::string::npos) std::abort();
        if (parsed.problem == app::replay::RecordingParse::Problem::Malformed && parsed.error.rfind("line ", 0) != 0)
            std::abort();
        return 0;
    }
    const std::string once = writtenOut(*parsed.recording);
    std::istringstream again(once);
    const app::replay::RecordingParse reparsed = app::replay::parseRecording(again);
    if (!reparsed.recording || writtenOut(*reparsed.recording) != once) std::abort();
    return 0;
}
