/*
 * Does nothing when a master dictionary is already configured; otherwise it writes the dictionary
 * file first and stores its path only once that write succeeded, so the setting does not name a
 * file that failed to be written.
 */
#include "NOBJECT/document/QarInstallation.h"

#include "NOBJECT/QarSettings.h"
#include "platform/base/PrivateProfile.h"
#include "platform/objdb/PtBase.h"

#include <filesystem>

std::string DefaultDictionaryPath() {
    return (std::filesystem::path(ProfileFilePath(QarIni::File)).parent_path() / "qar.dic").string();
}

bool EnsureInstallationSettings() {
    char name[100];
    if (ReadMasterDictionary(name, sizeof name) > 0)
        return true;
    std::string dictionary = DefaultDictionaryPath();
    std::error_code ec;
    // Passing ec keeps a file system error from throwing; the write that follows decides the
    // result.
    std::filesystem::create_directories(std::filesystem::path(dictionary).parent_path(), ec);
    if (WriteDictionary(dictionary.c_str()) != PtOK)
        return false;
    return WriteIniString("MasterDictionary", dictionary.c_str());
}
