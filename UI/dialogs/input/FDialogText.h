#pragma once
// The string-table texts of the object dialogs, read into a buffer of 200 characters as the dialogs
// read them, and filled with one text argument for "%s".

#include <string>

std::string DialogText(unsigned id);
std::string DialogText(unsigned id, const std::string& argument);
