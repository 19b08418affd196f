#include "platform/base/ScriptedServices.h"

ScriptedMessageBox::ScriptedMessageBox() : previous(SetMessageBoxService(this)) {}
ScriptedMessageBox::~ScriptedMessageBox() {
    SetMessageBoxService(previous);
}

int ScriptedMessageBox::Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) {
    int answer = DefaultButtonOf(style);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    boxes.push_back({owner, std::string(text), std::string(caption), style, answer});
    return answer;
}

ScriptedWaitCursor::ScriptedWaitCursor() : previous(SetWaitCursorService(this)) {}
ScriptedWaitCursor::~ScriptedWaitCursor() {
    SetWaitCursorService(previous);
}

void ScriptedWaitCursor::Push() {
    ++pushes;
    if (++depth > maxDepth)
        maxDepth = depth;
}

void ScriptedWaitCursor::Pop() {
    if (depth == 0)
        underflow = true;
    else
        --depth;
}
