/*
 * Implements the test doubles, which put themselves in place of the running services and record
 * the calls they get. Constructors save the service they replace and destructors put it back, so
 * doubles of one kind must be destroyed in reverse order of creation. Message boxes and file
 * dialogs take prepared answers from the front of a queue, while timers and gauges move when the
 * test or the tested code drives them.
 */
#include "platform/base/ScriptedServices.h"

ScriptedMessageBox::ScriptedMessageBox() : previous(SetMessageBoxService(this)) {}
ScriptedMessageBox::~ScriptedMessageBox() {
    SetMessageBoxService(previous);
}

int ScriptedMessageBox::Show(HWND owner, std::string_view text, std::string_view caption, unsigned style) {
    // The default is worked out first and gives way to a queued answer, which is used up by this
    // one box.
    int answer = DefaultButtonOf(style);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    // The texts are copied, because the views may not outlive the call.
    boxes.push_back({owner, std::string(text), std::string(caption), style, answer});
    return answer;
}

ScriptedWaitCursor::ScriptedWaitCursor() : previous(SetWaitCursorService(this)) {}
ScriptedWaitCursor::~ScriptedWaitCursor() {
    SetWaitCursorService(previous);
}

void ScriptedWaitCursor::Push() {
    ++pushes;
    // Push, Push, Pop leaves depth at 1 and maxDepth at 2, so a test can see nesting after it has
    // ended.
    if (++depth > maxDepth)
        maxDepth = depth;
}

void ScriptedWaitCursor::Pop() {
    // A Pop without a matching Push is remembered in underflow and leaves depth at 0.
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
    // Recorded before an answer is applied, so asked holds the request as the caller filled it in,
    // for cancelled dialogs too.
    asked.push_back({request, save});
    if (answers.empty())
        return false;
    auto [path, index] = answers.front();
    answers.pop_front();
    // An empty path uses up its place in the queue but leaves the request unchanged.
    if (path.empty())
        return false;
    request.fileName = path;
    request.filterIndex = index;
    return true;
}

// With install false the object is a plain timer store and leaves the system service alone in both
// constructor and destructor.
ManualTimers::ManualTimers(bool install) : installed(install) {
    if (installed)
        previous = SetSystemTimerService(this);
}

ManualTimers::~ManualTimers() {
    if (installed)
        SetSystemTimerService(previous);
}

unsigned ManualTimers::SetTimer(unsigned ms, FTimerCallback callback) {
    // Ids count up from 1 and are not reused after a kill, so a stale id finds nothing; 0 stays
    // free to mean no timer.
    unsigned id = nextId++;
    timers[id] = {ms, std::move(callback)};
    return id;
}

// Firing does not remove the timer; it can be fired again until it is killed.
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

namespace {
// Writes into a record it shares with ScriptedGauges, so a test can still read it, and see
// destroyed set, after the gauge is gone.
class RecordingGauge final : public IProgressGauge {
public:
    RecordingGauge(std::shared_ptr<FRecordedGauge> r, int cancel, bool keep)
        : record(std::move(r)), cancelAt(cancel), keepDetails(keep) {}
    ~RecordingGauge() override { record->destroyed = true; }
    void SetMessageText(const std::string& text) override { record->messages.push_back(text); }
    void SetDetailText(const std::string& text) override {
        record->lastDetail = text;
        ++record->detailCount;
        if (keepDetails)
            record->details.push_back(text);
    }
    void SetRange(int minimum, int maximum) override {
        record->minimum = minimum;
        record->maximum = maximum;
    }
    void EnableOkButton(bool enable) override { record->okEnabled = enable; }
    void EnableCancelButton(bool enable) override { record->cancelEnabled = enable; }
    void Show(bool show) override { record->shown = show; }
    int Step(int position, int every, bool refreshOnly) override {
        record->positions.push_back(position);
        // Testing every for zero first guards the remainder. With every 10 and cancelAt 25,
        // positions 20 and 25 give 0 and 30 gives 2; from then on Result stays 2.
        if (every <= 0 || position % every != 0 || refreshOnly)
            return 0;
        if (cancelAt >= 0 && position >= cancelAt)
            result = 2;
        return result;
    }
    int Result() const override { return result; }

private:
    std::shared_ptr<FRecordedGauge> record;
    int cancelAt;
    bool keepDetails;
    int result = 0;
};
} // namespace

ScriptedGauges::ScriptedGauges() : previous(SetProgressGaugeFactory(this)) {}
ScriptedGauges::~ScriptedGauges() {
    SetProgressGaugeFactory(previous);
}

std::unique_ptr<IProgressGauge> ScriptedGauges::Create(HWND, int minimum, int maximum,
                                                       const std::string& caption) {
    auto record = std::make_shared<FRecordedGauge>();
    record->caption = caption;
    record->minimum = minimum;
    record->maximum = maximum;
    gauges.push_back(record);
    // The cancel position is handed to one gauge and then reset, whereas keepDetails stays on for
    // later gauges.
    int cancel = cancelAt;
    cancelAt = -1;
    return std::make_unique<RecordingGauge>(record, cancel, keepDetails);
}
