#pragma once

#include <cstdint>
#include <string>

// Bytes free to the user on the file system that holds path; -1 when it cannot be told.
std::int64_t FreeDiskSpace(const std::string& path);
