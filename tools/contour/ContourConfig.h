#pragma once
// What the contouring program takes from its command line and configuration file.

#include <string>
#include <vector>

struct ContourCommandLine {
    bool batch = false;
    bool anyLevel = false;
    std::string configPath;
    std::string gridPath;
};

// Arguments after the program's name: "/bat", "/anylevel", "/config <file>" and the grid file.
bool ParseContourCommandLine(const std::vector<std::string>& arguments, ContourCommandLine& line,
                             std::string& error);

struct ContourConfig {
    std::string outputPath;     // entry 8
    std::vector<double> levels; // entry 13, in the file's order
};

// Reads the configuration: entries are lines ">N" followed by their value lines.
bool ReadContourConfig(const std::string& path, ContourConfig& config, std::string& error);
