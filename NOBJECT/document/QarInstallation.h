#pragma once
// First start: a qar.ini whose MasterDictionary names a dictionary of this program's classes, so a fresh
// installation opens runs at once.

#include <string>

// Writes the dictionary file and the MasterDictionary key when qar.ini has none; an existing key is left
// alone. Gives false when the settings folder cannot be written.
bool EnsureInstallationSettings();

// Where the first start puts the dictionary: beside qar.ini.
std::string DefaultDictionaryPath();
