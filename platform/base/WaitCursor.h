#pragma once
// The wait cursor as a stack: each Push shows the hourglass, each Pop brings back what was there before.

class IWaitCursorService {
public:
    virtual ~IWaitCursorService() = default;
    virtual void Push() = 0;
    virtual void Pop() = 0;
};

// Never null; without an installed service the calls do nothing.
IWaitCursorService& WaitCursorService();
IWaitCursorService* SetWaitCursorService(IWaitCursorService* service);

// Shows the hourglass while it exists.
class FWaitCursorScope {
public:
    FWaitCursorScope() { WaitCursorService().Push(); }
    ~FWaitCursorScope() { WaitCursorService().Pop(); }
    FWaitCursorScope(const FWaitCursorScope&) = delete;
    FWaitCursorScope& operator=(const FWaitCursorScope&) = delete;
};
