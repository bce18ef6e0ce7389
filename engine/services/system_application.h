#pragma once
// The application of a run of the game: links go to the system's link handler, never through a
// shell.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "engine/platform/application.h"

namespace engine {

struct SystemApplicationOptions {
    // The program links are handed to, as the only argument after its name; no shell is involved.
    std::string handler = "xdg-open";
    std::function<void()> onQuit;
    // The date and time the game reads (in a run, the world's: worldWallClock).
    WallClockFn now = systemNow;
};

class SystemApplication final : public ApplicationService {
public:
    explicit SystemApplication(SystemApplicationOptions options = {});
    // Collects handler processes that have ended; never waits for one still running.
    ~SystemApplication() override;
    SystemApplication(const SystemApplication&) = delete;
    SystemApplication& operator=(const SystemApplication&) = delete;

    bool openUrl(std::string_view url) override;
    void quit() override;
    // A mailto: link with the subject and the text, handed to the handler.
    void shareText(std::string_view subject, std::string_view text) override;
    WallTime now() const override { return options_.now ? options_.now() : systemNow(); }

private:
    bool launch(const std::string& link);
    void reap();

    SystemApplicationOptions options_;
    std::vector<pid_t> children_;
};

}  // namespace engine
