#pragma once
// The base manager of run maintenance: the database of a run folder, opened for clean-up and
// reorganisation (PtBase::Cleanup, PtBase::Reorganize) and released afterwards.

#include "platform/objdb/PtBase.h"

#include <memory>

// Opens the run in folder on server ("LOCAL"). PtRunInUse while this program or another holds the run.
int16 PtGetBase(const char* server, const char* folder, PtDictionary* dictionary,
                std::unique_ptr<PtBase>& out);
// Closes and frees the database; nothing happens without one.
int16 PtReleaseBase(std::unique_ptr<PtBase>& base);
