#pragma once
// The runs opened lately, newest first, and the runs that were open when the program last ended; both kept
// in qar.ini so that File > Open can offer them and the next start can open them again.

#include <string>
#include <vector>

inline constexpr int kRecentRunCount = 8;

// Run folders, newest first; folders that no longer hold a run are left out.
std::vector<std::string> RecentRuns();
// Puts the folder first, dropping an older entry of it and the oldest beyond the count.
void AddRecentRun(const std::string& folder);

// The run folders that were open when the program last ended ([Last Session]); whether that is recorded
// at all (false on a fresh installation).
std::vector<std::string> LastSessionRuns();
bool HasLastSession();
void SetLastSessionRuns(const std::vector<std::string>& folders);

// Whether the folder holds a run (its objects.dat).
bool IsRunFolder(const std::string& folder);
