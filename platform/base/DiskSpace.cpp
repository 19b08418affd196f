/*
 * Turns statvfs's count of blocks open to unprivileged users into bytes, in f_frsize units.
 */
#include "platform/base/DiskSpace.h"

#include <sys/statvfs.h>

std::int64_t FreeDiskSpace(const std::string& path) {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0)
        return -1;
    return std::int64_t(info.f_bavail) * std::int64_t(info.f_frsize);
}
