#pragma once
// What a device context keeps between calls, and the stack of states that SaveDC and RestoreDC work on.

#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <vector>

struct TDCState {
    TPen pen;
    TBrush brush;
    TFont font;
    int rop = R2_COPYPEN;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    COLORREF textColor = RGB(0, 0, 0);
    unsigned textAlign = TA_LEFT | TA_TOP;
    int fillMode = ALTERNATE;
    TPoint position;
    int mapMode = MM_TEXT;
    TPoint windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
};

// Puts state by; returns the number that names this save.
template <class State> int SaveState(std::vector<State>& saved, const State& state) {
    saved.push_back(state);
    return static_cast<int>(saved.size());
}

// Takes back the state of save number which (1 the first), or, when which is negative, the state that
// many saves back; that save and every later one are forgotten. False, with state untouched, when there
// is no such save.
template <class State> bool RestoreState(std::vector<State>& saved, int which, State& state) {
    std::size_t index = 0;
    if (which < 0) {
        // Widened first: the most negative int has no int negation.
        std::size_t back = static_cast<std::size_t>(-static_cast<long long>(which));
        if (back > saved.size())
            return false;
        index = saved.size() - back;
    } else {
        if (which < 1 || static_cast<std::size_t>(which) > saved.size())
            return false;
        index = static_cast<std::size_t>(which - 1);
    }
    state = saved[index];
    saved.resize(index);
    return true;
}
