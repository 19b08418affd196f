#pragma once
// What a timer gauge polls while work runs elsewhere.

class FTimerCondition {
public:
    virtual ~FTimerCondition() = default;
    // True once the awaited work is finished.
    virtual bool IsDone() = 0;
};
