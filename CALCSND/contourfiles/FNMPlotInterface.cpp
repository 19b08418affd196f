#include "CALCSND/contourfiles/FNMPlotInterface.h"

#include "NOBJECT/QarSettings.h"
#include "platform/base/FreshFile.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
std::string Join(const std::string& directory, const char* name) {
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}
} // namespace

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

std::string ModulePath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

FNMPlotInterface::FNMPlotInterface(const std::string& runDirectory, const std::string& grid,
                                   const std::string& modulePath) {
    if (runDirectory.empty())
        return;
    std::string module = modulePath.empty() ? ModulePath() : modulePath;
    templatePath = DirectoryOf(module) + "qartmplt.cfg";

    char value[257] = {0};
    ReadNMPlotExecutable(value, sizeof value);
    executable = value;
    if (executable.empty()) {
        // Without a qar.ini entry the contouring program installed beside this one is taken.
        std::string beside = DirectoryOf(module) + ContourProgramName;
        if (!DirectoryOf(module).empty() && access(beside.c_str(), X_OK) == 0)
            executable = beside;
    }
    if (executable.empty()) {
        status = IDS_NO_NMPLOT_ENTRY;
        return;
    }
    std::string run = runDirectory;
    while (run.size() > 1 && run.back() == '/')
        run.pop_back();
    // The configuration names this run's drawing, so it is the run's own: one kept beside the contouring
    // program would be shared by every program that contours at the same time, and a contour of one run
    // could be drawn into another's folder.
    configPath = Join(run, "qar.cfg");
    outputPath = Join(run, "nmplot.dxf");
    readBackPath = Join(run, "qar.dxf");
    gridPath = grid.empty() ? Join(run, "temp.grd") : grid;

    commandLine.clear();
    for (const std::string& a : Arguments())
        commandLine += (commandLine.empty() ? "" : " ") + a;
}

std::vector<std::string> FNMPlotInterface::Arguments() const {
    if (executable.empty())
        return {};
    return {executable, "/bat", "/anylevel", "/config", configPath, gridPath};
}

bool WriteNMPlotConfig(FNMPlotInterface& files, float low, float high, float step) {
    std::ifstream in(files.templatePath);
    if (files.templatePath.empty() || !in) {
        files.status = IDS_NO_CONFIG_TEMPLATE;
        return false;
    }
    if (files.configPath.empty()) {
        files.status = IDS_NO_CONFIG_FILE;
        return false;
    }
    std::ostringstream out;
    bool skip = false;
    std::string line;
    char number[64];
    while (std::getline(in, line)) {
        // A template with CR LF line ends reads as one with LF ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (skip) {
            if (line.empty() || line[0] != '>')
                continue;
            skip = false;
        }
        out << line << '\n';
        if (line == ">6") {
            out << "4\n";
            skip = true;
        } else if (line == ">8") {
            out << files.outputPath << '\n';
            skip = true;
        } else if (line == ">13") {
            out << "1\n1\n";
            float level = low;
            while (std::isfinite(level) && !(high < level)) {
                std::snprintf(number, sizeof number, " %.6e", static_cast<double>(level));
                out << "1\n" << number << "\n1\n";
                float next = level + step;
                // A step that cannot advance the level (zero, negative, too small, not a number) stops
                // after this level.
                if (!(next > level))
                    break;
                level = next;
            }
            out << "-9999\n";
            skip = true;
        }
    }
    // Made afresh and renamed into place, never written through a link found at its name.
    if (!out || !WriteFileAfresh(files.configPath, out.str())) {
        files.status = IDS_NO_CONFIG_FILE;
        return false;
    }
    return true;
}
