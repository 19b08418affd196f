#pragma once
// The persistent classes of a run, for the database library's registration.

#include "platform/objdb/PtObject.h"

#include <vector>

std::vector<const PtClassInfo*> RunDataClasses();
// Registers every class of RunDataClasses; 0 or the database code.
int16 RegisterRunDataClasses();
