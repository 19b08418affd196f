#pragma once
// Installation settings from qar.ini. Nothing caches a value: every call reads the file again.

namespace QarIni {
inline constexpr const char* File = "qar.ini";
}

int ReadDiagnosticsHorizontal();
int ReadDiagnosticsVertical();
int ReadDiagnosticsParallel();
int ReadSkipInputCheck();
int ReadDiagnosticsEmission();
int ReadDiagnosticsBermOrder();
int ReadSubdivisionAngle(char* buffer, int size);

int ReadNMPlotExecutable(char* buffer, int size);
int ReadVEPConfigFile(char* buffer, int size);
int ReadVEPGridFile(char* buffer, int size);
int ReadNMPlotOutputFile(char* buffer, int size);
int ReadFinalOutputFile(char* buffer, int size);

int ReadMasterDictionary(char* buffer, int size);
// On unless the key's text (at most 9 characters) is "NO" in any letter case.
bool IsDiskSpaceCheckOn();

// Any key of the "QAR" section.
int ReadIniString(const char* key, char* buffer, int size);
int ReadIniInt(const char* key);
bool WriteIniString(const char* key, const char* text);
