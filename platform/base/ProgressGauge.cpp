#include "platform/base/ProgressGauge.h"

namespace {
class SilentGauge final : public IProgressGauge {
public:
    void SetMessageText(const std::string&) override {}
    void SetDetailText(const std::string&) override {}
    void SetRange(int, int) override {}
    void EnableOkButton(bool) override {}
    void EnableCancelButton(bool) override {}
    void Show(bool) override {}
    int Step(int, int, bool) override { return 0; }
    int Result() const override { return 0; }
};
class SilentFactory final : public IProgressGaugeFactory {
public:
    std::unique_ptr<IProgressGauge> Create(HWND, int, int, const std::string&) override {
        return std::make_unique<SilentGauge>();
    }
};
SilentFactory silent;
IProgressGaugeFactory* current = &silent;
} // namespace

IProgressGaugeFactory& ProgressGaugeFactory() {
    return *current;
}

IProgressGaugeFactory* SetProgressGaugeFactory(IProgressGaugeFactory* factory) {
    IProgressGaugeFactory* previous = current == &silent ? nullptr : current;
    current = factory ? factory : &silent;
    return previous;
}
