/*
 * Keeps two lists of run folders in the ini file, each a section with a Count and keys numbered
 * from Run1. Both go through the same reading and writing helpers, and paths are normalised before
 * they are stored so that equal folders compare equal as text. Folders without a run are filtered
 * out when a list is handed out, not when it is stored.
 */
#include "NOBJECT/document/FRecentRuns.h"

#include "NOBJECT/document/FPoetDocManager.h"
#include "platform/base/PrivateProfile.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kIni = "qar.ini";
constexpr const char* kRecentSection = "Recent Runs";
constexpr const char* kSessionSection = "Last Session";
// A key's text may be a long path; the section's count is read first.
constexpr int kPathLength = 4096;

std::vector<std::string> ReadList(const char* section, int limit) {
    std::vector<std::string> out;
    // A missing section counts as 0, and a Count of 20 with a limit of 8 reads Run1 to Run8 only.
    // A negative Count reads nothing.
    const int count = std::min(GetPrivateProfileInt(section, "Count", 0, kIni), limit);
    for (int i = 1; i <= count; ++i) {
        std::string text(kPathLength, '\0');
        const std::string key = "Run" + std::to_string(i);
        text.resize(
            std::size_t(GetPrivateProfileString(section, key.c_str(), "", text.data(), kPathLength, kIni)));
        if (!text.empty())
            out.push_back(text);
    }
    return out;
}

void WriteList(const char* section, const std::vector<std::string>& folders) {
    // Keys beyond the new count are left behind but never read.
    WritePrivateProfileString(section, "Count", std::to_string(folders.size()).c_str(), kIni);
    for (std::size_t i = 0; i < folders.size(); ++i)
        WritePrivateProfileString(section, ("Run" + std::to_string(i + 1)).c_str(), folders[i].c_str(), kIni);
}

// "/runs/a/../b/" becomes "/runs/b", while the root "/" keeps its slash. Symbolic links are not
// resolved, so two names for one folder remain two entries.
std::string Normal(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    std::string text = (ec ? std::filesystem::path(folder) : absolute).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::vector<std::string> ExistingRuns(std::vector<std::string> folders) {
    std::erase_if(folders, [](const std::string& f) { return !IsRunFolder(f); });
    return folders;
}

} // namespace

bool IsRunFolder(const std::string& folder) {
    std::error_code ec;
    return !folder.empty() &&
           std::filesystem::is_regular_file(std::filesystem::path(folder) / kRunDataFile, ec);
}

std::vector<std::string> RecentRuns() {
    return ExistingRuns(ReadList(kRecentSection, kRecentRunCount));
}

void AddRecentRun(const std::string& folder) {
    if (folder.empty())
        return;
    const std::string path = Normal(folder);
    // The unfiltered list is edited, so a run whose folder is out of reach for the moment, such as
    // on an unmounted disk, keeps its place.
    std::vector<std::string> list = ReadList(kRecentSection, kRecentRunCount);
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > std::size_t(kRecentRunCount))
        list.resize(std::size_t(kRecentRunCount));
    WriteList(kRecentSection, list);
}

std::vector<std::string> LastSessionRuns() {
    return ExistingRuns(ReadList(kSessionSection, kRecentRunCount));
}

bool HasLastSession() {
    // The default of -1 tells a section never written from a session that ended with no runs open,
    // whose Count is 0.
    return GetPrivateProfileInt(kSessionSection, "Count", -1, kIni) >= 0;
}

void SetLastSessionRuns(const std::vector<std::string>& folders) {
    std::vector<std::string> list;
    // Empty names are skipped and do not use up one of the eight places.
    for (const std::string& f : folders)
        if (!f.empty() && list.size() < std::size_t(kRecentRunCount))
            list.push_back(Normal(f));
    WriteList(kSessionSection, list);
}
