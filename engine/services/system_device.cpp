/*
 * Answers what the game asks about its computer from system calls, with /proc/meminfo as a second
 * source for memory. The reachability answer is kept in mutable members, so the const query can
 * reuse it for a second.
 */
#include "engine/services/system_device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

void SystemDevice::vibrate() {
    ++vibrations_;
    Debug::log("Device: vibrate");
}

int SystemDevice::systemMemoryMB() const {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // Widened before multiplying, so the byte count fits even where long has 32 bits: 4194304
    // pages of 4096 bytes give 16384 MB.
    if (pages > 0 && pageSize > 0)
        return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024LL * 1024LL));
    // "MemTotal:  16318412 kB"
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        std::istringstream in(line.substr(9));
        long long kb = 0;
        // Rounds down: 16318412 kB gives 15935 MB.
        if (in >> kb) return static_cast<int>(kb / 1024);
    }
    return 0;
}

std::string SystemDevice::deviceName() const {
    std::array<char, 256> name{};
    // The last byte is withheld from gethostname, so a name cut short still ends in a zero.
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "unknown";
    return name.data();
}

bool SystemDevice::networkReachable() const {
    const auto now = std::chrono::steady_clock::now();
    if (checked_ && now - checkedAt_ < std::chrono::seconds(1)) return reachable_;
    checked_ = true;
    checkedAt_ = now;
    // False until an interface proves otherwise, so a failed lookup is remembered for the second
    // as well.
    reachable_ = false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return reachable_;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING))
            continue;
        const int family = i->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            reachable_ = true;
            break;
        }
    }
    freeifaddrs(list);
    return reachable_;
}

}  // namespace engine
