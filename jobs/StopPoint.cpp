/*
 * Test hooks driven by environment variables. StopPoint suspends the whole process once per name.
 * HoldPoint parks only the calling thread while a control file exists, and announces its arrival
 * with a marker file.
 */
#include "jobs/StopPoint.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

void StopPoint(const char* name)
{
    const char* at = std::getenv("ORLAT_STOP_AT");
    if (at == nullptr || std::strcmp(at, name) != 0) return;
    // The instants it has stopped at; the service's thread only.
    static std::set<std::string> stopped;
    // insert fails for a name already seen, so a process continued after SIGSTOP passes that
    // instant freely from then on.
    if (stopped.insert(name).second) ::raise(SIGSTOP);
}

void HoldPoint(const char* name)
{
    const char* at = std::getenv("ORLAT_HOLD_AT");
    const char* file = std::getenv("ORLAT_HOLD_FILE");
    if (at == nullptr || file == nullptr || std::strcmp(at, name) != 0) return;
    struct stat st {};
    if (::stat(file, &st) != 0) return;
    const std::string held = std::string(file) + ".held";
    if (const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644); fd >= 0) ::close(fd);
    while (::stat(file, &st) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::unlink(held.c_str());
}
