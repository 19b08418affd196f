#pragma once
// Renders a DXF file as the kit draws it: read into a data area, one plan viewport zoomed to the
// drawing, drawn through the painter device onto an image.

#include <QImage>
#include <string>

#include "cadkit/qz_dxf.h"

// 0 when drawn; 1 when the file cannot be opened or no data area can be made; 2 for a binary DXF file.
// The image is black with the drawing in the kit's colours. The report, when given, receives what the
// reader left out.
int qz_render_dxf(const std::string& path, int width, int height, QImage& image,
                  QZ_DXF_REPORT* report = nullptr);
