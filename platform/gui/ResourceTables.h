#pragma once
// Menus, accelerator tables and tool bars as data (resources/menus), compiled into the program.

#include <string>
#include <string_view>
#include <vector>

struct TMenuEntry {
    enum Kind { Popup, Item, Separator } kind = Item;
    int id = 0;                       // items only
    std::string text;                 // "\t" separates the shortcut shown at the right
    bool grayed = false;              // greyed when the menu is first built
    std::vector<TMenuEntry> children; // popups only
};

struct TAccelerator {
    std::string keys; // "Shift+Del", "Ctrl+Alt+S"
    int id = 0;
};

struct TToolEntry {
    enum Kind { Button, Group, Toggle, Separator } kind = Button;
    int id = 0;
    char group = 0;
    std::string name;
};

// Parsers; they throw std::runtime_error naming the line of a malformed table.
std::vector<TMenuEntry> ParseMenuTable(std::string_view text);
std::vector<TAccelerator> ParseAcceleratorTable(std::string_view text);
std::vector<TToolEntry> ParseToolBarTable(std::string_view text);

// The compiled-in tables: menu 100, accelerator table 100, the main tool bar. Empty for unknown ids.
std::string_view MenuResource(int id);
std::string_view AcceleratorResource(int id);
std::string_view ToolBarResource();
// A help page of resources/help by file name ("qar/24381.html"); empty when there is none.
std::string_view HelpResource(std::string_view name);

// The first command of a popup (depth first), 0 when it has none.
int FirstCommandOf(const TMenuEntry& popup);
