/*
 * Sets up the base validators for the dialogs and switches on their transfer option, which the
 * numeric ones need to move values to and from the text.
 */
#include "UI/dialogs/FValidators.h"

// A null or an empty format falls back to two decimals.
FFloat32RangeValidator::FFloat32RangeValidator(float min, float max, int16 editWidth, const char* format)
    : TFloat32RangeValidator(min, max, editWidth, format && *format ? format : "%.2f") {
    transferOption = true;
}

FInt16RangeValidator::FInt16RangeValidator(int16 min, int16 max, int16 editWidth)
    : TInt16RangeValidator(min, max, editWidth) {
    transferOption = true;
}

FInt32RangeValidator::FInt32RangeValidator(int32 min, int32 max, int16 editWidth)
    : TInt32RangeValidator(min, max, editWidth) {
    transferOption = true;
}

FPictureValidator::FPictureValidator(const char* picture, uint16 messageId, bool autoFill)
    : TPictureValidator(picture ? picture : "", messageId, autoFill) {}
