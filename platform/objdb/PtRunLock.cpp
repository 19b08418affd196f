/*
 * Several PtRunLock objects in the program can hold one folder through a single descriptor,
 * counted in a shared registry under a mutex. Lock identifies the folder by device and inode, then
 * joins an existing entry or tries a non-blocking flock. Unlock closes the descriptor when the
 * count falls to zero.
 */
#include "platform/objdb/PtRunLock.h"

#include "platform/objdb/PtCodes.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

struct Holding {
    int fd;
    int holders;
};

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

// One descriptor per folder and program: a second one would conflict with the first.
std::map<std::pair<std::uint64_t, std::uint64_t>, Holding>& Registry() {
    static std::map<std::pair<std::uint64_t, std::uint64_t>, Holding> registry;
    return registry;
}

} // namespace

int16 PtRunLock::Lock(const std::string& folder) {
    // The earlier hold goes first, so a failed Lock leaves this object holding nothing.
    Unlock();
    // Close-on-exec: a program started from here (the contouring program) must not hold the run.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return PtFileError;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return PtFileError;
    }
    std::lock_guard<std::mutex> guard(RegistryMutex());
    // Keyed by identity, not by path, so two spellings of one folder share an entry.
    auto key = std::make_pair(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
    auto it = Registry().find(key);
    if (it != Registry().end()) {
        // flock belongs to the open file, so closing this second descriptor leaves the first one's
        // lock in place.
        close(fd);
        ++it->second.holders;
    } else {
        int rc;
        do
            rc = flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        // Only a conflict refuses the folder here; another flock error still registers it.
        if (rc != 0 && errno == EWOULDBLOCK) {
            close(fd);
            return PtRunInUse;
        }
        Registry().emplace(key, Holding{fd, 1});
    }
    device = key.first;
    inode = key.second;
    held = true;
    return PtOK;
}

void PtRunLock::Unlock() {
    if (!held)
        return;
    held = false;
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto it = Registry().find({device, inode});
    if (it == Registry().end())
        return;
    if (--it->second.holders == 0) {
        close(it->second.fd); // ends the lock
        Registry().erase(it);
    }
}

bool PtRunLock::HeldInProgram(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0)
        return false;
    std::lock_guard<std::mutex> guard(RegistryMutex());
    return Registry().count({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}) != 0;
}
