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

ScriptedFileDialog::ScriptedFileDialog() : previous(SetFileDialogService(this)) {}
ScriptedFileDialog::~ScriptedFileDialog() {
    SetFileDialogService(previous);
}

bool ScriptedFileDialog::Reply(FFileDialogRequest& request, bool save) {
    asked.push_back({request, save});
    if (answers.empty())
        return false;
    auto [path, index] = answers.front();
    answers.pop_front();
    if (path.empty())
        return false;
    request.fileName = path;
    request.filterIndex = index;
    return true;
}

ManualTimers::ManualTimers(bool install) : installed(install) {
    if (installed)
        previous = SetSystemTimerService(this);
}

ManualTimers::~ManualTimers() {
    if (installed)
        SetSystemTimerService(previous);
}

unsigned ManualTimers::SetTimer(unsigned ms, FTimerCallback callback) {
    unsigned id = nextId++;
    timers[id] = {ms, std::move(callback)};
    return id;
}

bool ManualTimers::Fire(unsigned id) {
    auto it = timers.find(id);
    if (it == timers.end())
        return false;
    FTimerCallback callback = it->second.callback; // the callback may kill or restart timers
    callback(id);
    return true;
}

unsigned ManualTimers::Interval(unsigned id) const {
    auto it = timers.find(id);
    return it == timers.end() ? 0 : it->second.ms;
}
