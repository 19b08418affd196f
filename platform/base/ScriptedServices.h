#pragma once
// Doubles of the user-facing services for headless tests: they record what was shown and answer from a
// script.

#include "platform/base/MessageBox.h"
#include "platform/base/WaitCursor.h"

#include <deque>
#include <string>
#include <vector>

struct FRecordedMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    unsigned style;
    int answer;
};

// Installs itself for its lifetime. Answers from the queue; with an empty queue, the box's default button.
class ScriptedMessageBox final : public IMessageBoxService {
public:
    ScriptedMessageBox();
    ~ScriptedMessageBox() override;

    void Answer(int button) { answers.push_back(button); }
    int Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) override;
    void Beep(unsigned type) override { beeps.push_back(type); }

    const FRecordedMessageBox& Last() const { return boxes.back(); }
    std::size_t Count() const { return boxes.size(); }
    void ClearRecord() { boxes.clear(); }

    std::vector<FRecordedMessageBox> boxes;
    std::vector<unsigned> beeps;
    std::deque<int> answers;

private:
    IMessageBoxService* previous;
};

// Installs itself for its lifetime and counts the depth of the wait-cursor stack.
class ScriptedWaitCursor final : public IWaitCursorService {
public:
    ScriptedWaitCursor();
    ~ScriptedWaitCursor() override;
    void Push() override;
    void Pop() override;

    int depth = 0;
    int maxDepth = 0;
    int pushes = 0;
    bool underflow = false;

private:
    IWaitCursorService* previous;
};
