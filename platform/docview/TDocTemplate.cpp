/*
 * Stores a template's texts and flags, turning null text arguments into empty strings.
 */
#include "platform/docview/TDocTemplate.h"

TDocTemplate::TDocTemplate(const char* desc, const char* filt, const char* dir, const char* ext, long f)
    : description(desc ? desc : ""), filter(filt ? filt : ""), directory(dir ? dir : ""),
      defaultExt(ext ? ext : ""), flags(f) {}
