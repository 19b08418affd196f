#pragma once
// The validators of the dialogs' numeric and list fields, over the window system's filter and picture
// validators: the characters a field accepts, its range and range message, and the transfer between the
// text and a float, 16-bit or 32-bit value. Each parses into a wide type before it narrows, so a text
// beyond the value's width is out of range rather than wrapped into it.

#include "platform/gui/Validators.h"

#include <string>

class FFloat32RangeValidator : public TFloat32RangeValidator {
public:
    // format: "%.2f" unless given ("%.1f").
    FFloat32RangeValidator(float min, float max, int16 editWidth, const char* format = nullptr);
};

class FInt16RangeValidator : public TInt16RangeValidator {
public:
    FInt16RangeValidator(int16 min, int16 max, int16 editWidth);
};

class FInt32RangeValidator : public TInt32RangeValidator {
public:
    FInt32RangeValidator(int32 min, int32 max, int16 editWidth);
};

// messageId: the string-table text shown for a text that is none of the picture's alternatives.
class FPictureValidator : public TPictureValidator {
public:
    FPictureValidator(const char* picture, uint16 messageId, bool autoFill);
};

// The pavement-type picture and its message.
inline constexpr const char* kPavementPicture = "[Average][DGAC][OGAC][PCC]";
inline constexpr uint16 IDS_PAVEMENT_POLICY = 25639;
