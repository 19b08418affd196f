#pragma once
// What the program opens when it starts: the runs named on its command line; else the runs that were open
// when it last ended; else (a first start, or a last session that ended with no run open) the example run,
// copied first into the user's own folder so that the one shipped with the program stays as it is.

#include <string>
#include <vector>

class TDocManager;

struct FStartRuns {
    std::vector<std::string> named; // folders or their objects.dat
    std::string example;            // the shipped example run
    std::string exampleCopy;        // where the user's copy of it lives
};

// Opens them through the document manager, each in its plan view; gives the number of runs opened.
int OpenStartRuns(TDocManager& manager, const FStartRuns& start);
// Keeps the runs open now as the session the next start opens again.
void RememberOpenRuns(const TDocManager& manager);
// Copies the example run to copy unless a run is there already; false when it cannot.
bool CopyExampleRun(const std::string& example, const std::string& copy);
