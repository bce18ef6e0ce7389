/*
 * Decides which links may be opened, builds encoded mailto links, and supplies a world's clock and
 * its application service until one is installed. That fallback filters links through acceptLink,
 * then logs them instead of opening them.
 */
#include "engine/platform/application.h"
#include "engine/platform/outside.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

bool isOpenableLink(std::string_view url) {
    if (url.size() > 2048) return false;
    // Taking unsigned char keeps bytes from 0x80 up out of the control range, so UTF-8 text
    // passes.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) return false;
    for (std::string_view scheme : {"https://", "http://", "market://"})
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
    return false;
}

std::string percentEncode(std::string_view text) {
    std::string out;
    // Works byte by byte, so a space becomes %20 and a two-byte UTF-8 letter becomes two escapes.
    // std::isalnum needs a non-negative value, hence unsigned char.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", static_cast<unsigned>(c));
    }
    return out;
}

bool acceptLink(std::string_view url) {
    if (isOpenableLink(url)) return true;
    Debug::logError(fmt::format("Link refused (only http, https and market links open): \"{}\"", loggable(url)));
    return false;
}

std::string mailtoLink(std::string_view subject, std::string_view text) {
    return fmt::format("mailto:?subject={}&body={}", percentEncode(subject), percentEncode(text));
}

namespace {
// A world's application until one is installed: links are logged and not opened, and quit ends the
// world's run.
class UnlaunchedApplication final : public ApplicationService {
public:
    explicit UnlaunchedApplication(World& world) : world_(world), now_(worldWallClock(world)) {}
    bool openUrl(std::string_view url) override {
        if (!acceptLink(url)) return false;
        note(url);
        return true;
    }
    void quit() override { world_.quit(); }
    void shareText(std::string_view subject, std::string_view text) override { note(mailtoLink(subject, text)); }
    WallTime now() const override { return now_(); }

private:
    static void note(std::string_view link) { Debug::log(fmt::format("Link not opened in this run: {}", loggable(link))); }
    World& world_;
    WallClockFn now_;
};
}  // namespace

WallClockFn worldWallClock(World& world) {
    const auto since = [&world] { return std::chrono::duration<double>(world.time().realtimeSinceStartup); };
    // Dates the world's time zero: at 12:00:00 with 30 seconds elapsed, epoch is 11:59:30, and at
    // 45 seconds the clock reads 12:00:15. The returned function refers to the world, which must
    // outlive it.
    const WallTime epoch = systemNow() - std::chrono::duration_cast<WallTime::duration>(since());
    return [epoch, since] { return epoch + std::chrono::duration_cast<WallTime::duration>(since()); };
}

ApplicationService& application(World& world) {
    return serviceOf<ApplicationService>(world, [&world] { return std::make_shared<UnlaunchedApplication>(world); });
}

}  // namespace engine
