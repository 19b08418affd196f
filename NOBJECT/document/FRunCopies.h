#pragma once
// Save As copies a run into "<target>.saving" and renames it when the copy is complete. A copy in progress
// is recorded beside qar.ini, so what a killed program left behind is removed at the next start.

#include <string>

// Records a copy in progress into folder.
void RecordRunCopy(const std::string& folder);
// The copy into folder ended (renamed or given up).
void EndRunCopy(const std::string& folder);
// Removes an unfinished copy unless another program is still writing it: only the run's files, then the
// folder when nothing else is in it. True when no such folder is left.
bool RemoveUnfinishedCopy(const std::string& folder);
// At start: removes the unfinished copies recorded by programs that are gone.
void RemoveUnfinishedCopies();
