#pragma once
// Doubles of the user-facing services for headless tests: they record what was shown and answer from a
// script.

#include "platform/base/FileDialog.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/SystemTimer.h"
#include "platform/base/WaitCursor.h"

#include <deque>
#include <map>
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

// Answers file dialogs from a queue of paths; an empty string (or an empty queue) cancels.
class ScriptedFileDialog final : public IFileDialogService {
public:
    ScriptedFileDialog();
    ~ScriptedFileDialog() override;
    void Answer(std::string path, int filterIndex = 1) { answers.push_back({std::move(path), filterIndex}); }
    bool GetOpenFileName(FFileDialogRequest& request) override { return Reply(request, false); }
    bool GetSaveFileName(FFileDialogRequest& request) override { return Reply(request, true); }

    struct Asked {
        FFileDialogRequest request;
        bool save;
    };
    std::vector<Asked> asked;
    std::deque<std::pair<std::string, int>> answers;

private:
    bool Reply(FFileDialogRequest& request, bool save);
    IFileDialogService* previous;
};

// Timers that tick only when a test fires them. With install set, it serves SetSystemTimer while it lives.
class ManualTimers final : public ISystemTimerService {
public:
    explicit ManualTimers(bool install = true);
    ~ManualTimers() override;
    unsigned SetTimer(unsigned ms, FTimerCallback callback) override;
    void KillTimer(unsigned id) override { timers.erase(id); }
    // Runs the callback of timer id (if it still runs); gives whether it ran.
    bool Fire(unsigned id);
    bool IsRunning(unsigned id) const { return timers.count(id) != 0; }
    std::size_t Running() const { return timers.size(); }
    unsigned Interval(unsigned id) const;
    unsigned LastId() const { return nextId - 1; }

private:
    struct Timer {
        unsigned ms;
        FTimerCallback callback;
    };
    std::map<unsigned, Timer> timers;
    unsigned nextId = 1;
    bool installed;
    ISystemTimerService* previous = nullptr;
};

// Gauges that record what they were told; Cancel can be pressed at a chosen step. Of the detail texts,
// which a calculation sets many times a receiver, only the last and their count are kept unless the
// factory was asked to keep them all.
struct FRecordedGauge {
    std::string caption;
    int minimum = 0, maximum = 0;
    std::vector<std::string> messages;
    std::string lastDetail;
    std::size_t detailCount = 0;
    std::vector<std::string> details; // every detail text, with KeepDetails only
    std::vector<int> positions;
    bool okEnabled = true, cancelEnabled = true, shown = false, destroyed = false;
};

class ScriptedGauges final : public IProgressGaugeFactory {
public:
    ScriptedGauges();
    ~ScriptedGauges() override;
    std::unique_ptr<IProgressGauge> Create(HWND parent, int minimum, int maximum,
                                           const std::string& caption) override;
    // The next gauge answers Cancel (2) from the step whose position reaches cancelAt.
    void CancelAt(int position) { cancelAt = position; }
    // Gauges created from now on keep every detail text in details.
    void KeepDetails() { keepDetails = true; }

    std::vector<std::shared_ptr<FRecordedGauge>> gauges;

private:
    int cancelAt = -1;
    bool keepDetails = false;
    IProgressGaugeFactory* previous;
};
