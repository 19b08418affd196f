#pragma once
// The faces of the tool-bar buttons and status-bar indicators, and the program's icon: vector drawings of
// the program's own (resources/icons), drawn at whatever size and pixel density the screen asks for.

#include <QIcon>

#include <string_view>

// The icon of a bitmap resource number (a button's command, 24381 for the help button, 1008 for the
// program); a null icon for numbers without one.
QIcon ShellIcon(int bitmap);

// An icon drawn from the text of a drawing in the subset of SVG the program's icons use: svg with a
// viewBox, g, rect, circle, ellipse, line, polyline, polygon and path (M, L, H, V, C, Q, Z, absolute and
// relative), with fill, stroke, stroke-width, stroke-linecap, stroke-linejoin, stroke-dasharray and
// opacity. Parts it does not know are left out.
QIcon VectorIcon(std::string_view svg);
