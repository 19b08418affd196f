#pragma once
// Renders a DXF file as the kit draws it: read into a data area, one plan viewport zoomed to the
// drawing, drawn through the painter device onto an image.

#include <QImage>
#include <string>

// 0 when drawn; 1 when the file cannot be opened or no data area can be made. The image is black with
// the drawing in the kit's colours.
int qz_render_dxf(const std::string& path, int width, int height, QImage& image);
