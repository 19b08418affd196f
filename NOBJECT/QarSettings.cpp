/*
 * Turns named settings into keyed lookups in one ini file. The readers fix the section and go
 * through two helpers, one for numbers and one for text, which add the file name and the default.
 * The generic functions at the end leave the key to the caller but stay in one section, and the
 * writer calls the profile function directly.
 */
#include "NOBJECT/QarSettings.h"

#include "platform/base/PrivateProfile.h"

#include <cctype>
#include <cstring>

namespace {
// A missing key gives 0, so callers can't tell it from a key set to 0.
int Int(const char* section, const char* key) {
    return GetPrivateProfileInt(section, key, 0, QarIni::File);
}
// The size includes the terminating null: a buffer of 10 takes 9 characters.
int Text(const char* section, const char* key, char* buffer, int size) {
    return GetPrivateProfileString(section, key, "", buffer, size, QarIni::File);
}
} // namespace

int ReadDiagnosticsHorizontal() {
    return Int("Diagnostics", "horizontal");
}
int ReadDiagnosticsVertical() {
    return Int("Diagnostics", "vertical");
}
int ReadDiagnosticsParallel() {
    return Int("Diagnostics", "parallel");
}
int ReadSkipInputCheck() {
    return Int("Diagnostics", "skipInputCheck");
}
int ReadDiagnosticsEmission() {
    return Int("Diagnostics", "emission");
}
int ReadDiagnosticsBermOrder() {
    return Int("Diagnostics", "bermOrder");
}
int ReadSubdivisionAngle(char* buffer, int size) {
    return Text("Diagnostics", "subdivisionAngle", buffer, size);
}

int ReadNMPlotExecutable(char* buffer, int size) {
    return Text("NMPLOT", "NMPlotExecutable", buffer, size);
}
int ReadVEPConfigFile(char* buffer, int size) {
    return Text("NMPLOT", "VEPConfigFile", buffer, size);
}
int ReadVEPGridFile(char* buffer, int size) {
    return Text("NMPLOT", "VEPGridFile", buffer, size);
}
int ReadNMPlotOutputFile(char* buffer, int size) {
    return Text("NMPLOT", "NMPlotOutputFile", buffer, size);
}
int ReadFinalOutputFile(char* buffer, int size) {
    return Text("NMPLOT", "FinalOutputFile", buffer, size);
}

int ReadMasterDictionary(char* buffer, int size) {
    return Text("QAR", "MasterDictionary", buffer, size);
}

bool IsDiskSpaceCheckOn() {
    char value[10];
    Text("QAR", "DiskSpaceCheck", value, sizeof value);
    // The cast matters because toupper is undefined for negative char values other than EOF.
    for (char* p = value; *p; ++p)
        *p = char(std::toupper(static_cast<unsigned char>(*p)));
    // Only the whole word counts: "no" becomes "NO" and gives false, while "OFF" or "0" leaves the
    // check on.
    return std::strcmp(value, "NO") != 0;
}

int ReadIniString(const char* key, char* buffer, int size) {
    return Text("QAR", key, buffer, size);
}
int ReadIniInt(const char* key) {
    return Int("QAR", key);
}
bool WriteIniString(const char* key, const char* text) {
    return WritePrivateProfileString("QAR", key, text, QarIni::File);
}
