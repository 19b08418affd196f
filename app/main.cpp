// Until the application window exists, the program says what this build holds.
#include "platform/base/FResourceString.h"
#include "platform/base/PrivateProfile.h"

#include <cstdio>

int main() {
    std::printf("KOLM QAR (foundation build)\n");
    std::printf("This build holds the platform base (string table, qar.ini settings, assertions,\n"
                "floating-point trap) and the object database; the application window is not built yet.\n");
    std::printf("Settings file: %s\n", ProfileFilePath("qar.ini").c_str());
    std::printf("String table: %zu texts\n", ApplicationModule()->Size());
    return 0;
}
