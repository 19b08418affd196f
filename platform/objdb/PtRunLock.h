#pragma once
// Holds a run's folder for this program: one program writes a run at a time. The lock is the operating
// system's, on the folder itself, so it goes with the process and a crashed program leaves none behind.
// Holders in one program share it.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <string>

class PtRunLock {
public:
    PtRunLock() = default;
    ~PtRunLock() { Unlock(); }
    PtRunLock(const PtRunLock&) = delete;
    PtRunLock& operator=(const PtRunLock&) = delete;

    // PtOK; PtRunInUse when another program holds the folder; PtFileError when it cannot be opened. Where
    // the file system offers no locks, the folder is taken without one.
    int16 Lock(const std::string& folder);
    void Unlock();
    bool Held() const { return held; }
    // Whether some holder in this program holds folder.
    static bool HeldInProgram(const std::string& folder);

private:
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool held = false;
};
