#pragma once
// Private profile (INI) files, read anew on every call.
// A file name without a folder lives in the settings folder: $QAR_INI_DIR when set, else
// $XDG_CONFIG_HOME, else ~/.config.

#include <string>

std::string ProfileFilePath(const std::string& file);

// The key's integer: leading digits with an optional sign; 0 when they are not a number; def when the
// key, section or file is missing.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);

// Copies the key's text (def when missing) into buffer, at most size - 1 characters and a terminating zero,
// and returns the number of characters copied.
int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer, int size,
                            const char* file);

// Sets the key's text, adding the section, key or file as needed. Returns false when the file cannot be
// written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
