#pragma once
// The files and the command line through which the contour commands drive the contouring program:
// a configuration made from a template, the grid file, the program's drawing and its read-back copy.

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class FNMPlotInterface {
public:
    // runDirectory is the run's directory (empty: no run; the status stays 0 and every path empty);
    // gridPath empty puts the grid into the run's "temp.grd". modulePath is the program's own
    // executable (empty: the running program's).
    FNMPlotInterface(const std::string& runDirectory, const std::string& gridPath = {},
                     const std::string& modulePath = {});

    // The program to start and its arguments, one string each (paths are never split or quoted).
    std::vector<std::string> Arguments() const;

    int16 status = 0; // 0, or the string-table id of the reason why the file set is unusable
    std::string templatePath;
    std::string configPath;
    std::string outputPath;
    std::string readBackPath;
    std::string gridPath;
    std::string executable;
    std::string commandLine; // for showing: the arguments joined by blanks
};

// The directory of a path with its trailing separator; empty (the current directory) when the path
// has no separator.
std::string DirectoryOf(const std::string& path);
// The full path of the running program's executable.
std::string ModulePath();
// The contouring program installed beside the program (for a qar.ini without NMPlotExecutable).
inline constexpr const char* ContourProgramName = "qarcontour";

// Copies the template into the configuration, replacing the entries this program sets: entry 6 with
// "4", entry 8 with the drawing's path and entry 13 with the contour levels from low to high by step.
// False with the file set's status set when a file cannot be opened or written.
bool WriteNMPlotConfig(FNMPlotInterface& files, float low, float high, float step);

// Any contour-level definition with the fields low, high and step.
template <class LevelDef> bool WriteNMPlotConfig(FNMPlotInterface& files, const LevelDef& levels) {
    return WriteNMPlotConfig(files, levels.low, levels.high, levels.step);
}

inline constexpr int16 IDS_NO_NMPLOT_ENTRY = 25065;
inline constexpr int16 IDS_NMPLOT_START_FAILED = 25070;
inline constexpr int16 IDS_NMPLOT_CALCULATING = 25073;
inline constexpr int16 IDS_NO_CONFIG_TEMPLATE = 25673;
inline constexpr int16 IDS_NO_CONFIG_FILE = 25674;
