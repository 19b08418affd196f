#pragma once
// The widgets' default font: the shipped sans-serif family at the size the platform chose, so dialogs,
// tables, menus and printed sheets set their text alike on every machine.

// Needs a QApplication; registers the shipped fonts first.
void UseShippedApplicationFont();
