// Calculation threads compute in the floating-point environment of the thread that starts them.

#include "CALCSND/CalcThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>

namespace {

// Puts back the calling thread's environment when it goes.
struct SavedEnvironment {
    SavedEnvironment() { std::fegetenv(&saved); }
    ~SavedEnvironment() { std::fesetenv(&saved); }
    std::fenv_t saved;
};

} // namespace

TEST(WorkerThreads, EachThreadRoundsAsTheCallerWithItsFlagsClear) {
    SavedEnvironment keep;
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        std::feraiseexcept(FE_INVALID | FE_DIVBYZERO);
        std::atomic<int> sameMode{0}, clearFlags{0};
        {
            WorkerThreads threads(4, [&](int) {
                sameMode += std::fegetround() == mode;
                clearFlags += std::fetestexcept(FE_ALL_EXCEPT) == 0;
            });
        }
        EXPECT_EQ(sameMode.load(), 4) << mode;
        EXPECT_EQ(clearFlags.load(), 4) << mode;
        std::feclearexcept(FE_ALL_EXCEPT);
    }
}
