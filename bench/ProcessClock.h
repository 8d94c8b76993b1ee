#pragma once
// How long this process has been running, for the benchmarks that time start-up.
#include <unistd.h>  // sysconf

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace vr::bench {

// Seconds since this process started, from the kernel's own clock (10 ms steps).
inline double secondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream rest(s.substr(s.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22; ++i) rest >> field;  // field 22 is the start time
    unsigned long long startTicks = 0;
    rest >> startTicks;
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    return uptime - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace vr::bench
