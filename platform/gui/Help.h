#pragma once
// The help engine: topics of the program's own help pages (resources/help), found by help file and
// context number. The program's engine shows them in a help window; tests record the calls.

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

inline constexpr unsigned HELP_CONTEXT = 0x0001;
inline constexpr unsigned HELP_QUIT = 0x0002;
inline constexpr unsigned HELP_CONTENTS = 0x0003;
inline constexpr unsigned HELP_HELPONHELP = 0x0004;
inline constexpr unsigned HELP_CONTEXTPOPUP = 0x0008;

// The command of the tool bar's Help button: the active dialog or view answers it with its own page.
inline constexpr int CM_HELP_TOPIC = 262;

class IHelpService {
public:
    virtual ~IHelpService() = default;
    // file is "qar.hlp" or "kolm.hlp"; data is the context number where the command takes one.
    // Returns whether the engine took the call.
    virtual bool WinHelp(HWND owner, const std::string& file, unsigned command, unsigned long data) = 0;
};

IHelpService& HelpService();
IHelpService* SetHelpService(IHelpService* service);

inline bool WinHelp(HWND owner, const std::string& file, unsigned command, unsigned long data) {
    return HelpService().WinHelp(owner, file, command, data);
}

// The page of a call: "qar/24384.html" for a context with a page of its own, else the file's contents.
std::string HelpPageFor(const std::string& file, unsigned command, unsigned long data);

// Installs itself for its lifetime and records every call; it answers true except for HELP_QUIT.
class RecordingHelpService final : public IHelpService {
public:
    struct Call {
        std::string file;
        unsigned command;
        unsigned long data;
    };
    RecordingHelpService();
    ~RecordingHelpService() override;
    bool WinHelp(HWND owner, const std::string& file, unsigned command, unsigned long data) override;
    std::vector<Call> calls;

private:
    IHelpService* previous;
};

// The program's help engine: one help window per help file, closed by HELP_QUIT, by Esc or by its close
// button. A dialog's help opens beside the dialog, other help inside the main window's work area.
class QtHelpService final : public IHelpService {
public:
    QtHelpService();
    ~QtHelpService() override;
    bool WinHelp(HWND owner, const std::string& file, unsigned command, unsigned long data) override;
    // The open window of a file, or nullptr (for tests).
    class QTextBrowser* WindowOf(const std::string& file) const;

private:
    struct Impl;
    Impl* impl;
};
