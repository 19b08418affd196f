/*
 * Tests a trap that turns floating-point errors into C++ exceptions by two routes: the signal
 * handler, called directly here, and a check of the status flags at chosen points. Helpers query
 * the SIGFPE action without changing it, or run a body and reduce its outcome to a number. The
 * signal action is shared by the whole process while installation and flags belong to a thread, so
 * tests that compare handlers first set a known one.
 */
#include "platform/base/FloatTrap.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <thread>

namespace {

void (*CurrentHandler())(int) {
    struct sigaction now {};
    // A null new action makes sigaction a pure query. The plain handler field has meaning only
    // without SA_SIGINFO, since both handler forms may share storage.
    sigaction(SIGFPE, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) ? nullptr : now.sa_handler;
}
bool TrapInPlace() {
    struct sigaction now {};
    sigaction(SIGFPE, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) != 0;
}
extern "C" void OtherHandler(int) {}

// Takes a plain function pointer, so only captureless lambdas fit; -1 means the body returned
// without throwing.
int ThrownSubcode(void (*body)()) {
    try {
        body();
    } catch (const FFloatingPointException& e) {
        EXPECT_EQ(e.signal, 8);
        return e.subcode;
    }
    return -1;
}

} // namespace

TEST(FloatTrap, InstallTwiceRemoveOnceRestoresTheFirstHandler) {
    std::signal(SIGFPE, OtherHandler);
    {
        FFloatExceptionHandler trap;
        EXPECT_EQ(trap.Install(), 1);
        EXPECT_TRUE(TrapInPlace());
        EXPECT_EQ(trap.Install(), 0);
        // One Remove undoes both Install calls: the second returned 0, added no count and must not
        // have saved the trap itself as the handler to restore.
        trap.Remove();
        EXPECT_FALSE(FFloatExceptionHandler::IsInstalled());
        EXPECT_EQ(CurrentHandler(), &OtherHandler);
    }
    std::signal(SIGFPE, SIG_DFL);
}

TEST(FloatTrap, DestructorPutsThePlatformDefaultBack) {
    std::signal(SIGFPE, SIG_DFL);
    {
        FFloatExceptionHandler trap;
        ASSERT_EQ(trap.Install(), 1);
    }
    EXPECT_FALSE(FFloatExceptionHandler::IsInstalled());
    EXPECT_EQ(CurrentHandler(), SIG_DFL);
}

TEST(FloatTrap, NestedCalculationKeepsTheOuterTrap) {
    FFloatExceptionHandler outer;
    ASSERT_EQ(outer.Install(), 1);
    {
        FFloatExceptionHandler inner;
        // The inner object installs nothing, so its destructor must leave the outer trap alone.
        EXPECT_EQ(inner.Install(), 0);
    }
    EXPECT_TRUE(FFloatExceptionHandler::IsInstalled());
    EXPECT_TRUE(TrapInPlace());
}

TEST(FloatTrap, HandlerThrowsOnlyForTheFloatingPointSignal) {
    // Signal 8 is SIGFPE; for signals 2 and 11 the handler just returns, even with a known subcode
    // such as 129.
    EXPECT_EQ(ThrownSubcode([] { FFloatExceptionHandler::Handler(8, 131); }), 131);
    EXPECT_EQ(ThrownSubcode([] { FFloatExceptionHandler::Handler(2, 131); }), -1);
    EXPECT_EQ(ThrownSubcode([] { FFloatExceptionHandler::Handler(11, 129); }), -1);
}

TEST(FloatTrap, NamesBySubcode) {
    struct {
        int subcode;
        const char* name;
    } cases[] = {
        {126, "Integer overflow"},
        {127, "Integer divide by zero"},
        {129, "Floating Point: Invalid"},
        {131, "Floating Point: Division by zero"},
        {132, "Floating Point: Numeric overflow"},
        {133, "Floating Point: Numeric underflow"},
        {134, "Floating Point: Inexact precision"},
        {135, "Floating Point: Stack overflow"},
        {140, "Floating Point: Application execution"},
        {128, "Floating Point exception"},
        {0, "Floating Point exception"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ((FFloatingPointException{8, int16(c.subcode)}.Name()), c.name) << c.subcode;
}

TEST(FloatTrap, FlagsAtTheBoundaryBecomeExceptionsWhileInstalled) {
    // Volatile operands keep the arithmetic from being folded at compile time, so the flags are
    // raised at run time; static storage lets captureless lambdas use them.
    static volatile double zero = 0.0;
    static volatile double big = 1e308;
    FFloatExceptionHandler trap;
    ASSERT_EQ(trap.Install(), 1);
    FFloatExceptionHandler::ClearFlags();
    EXPECT_EQ(ThrownSubcode([] { FFloatExceptionHandler::CheckFlags(); }), -1);
    EXPECT_EQ(ThrownSubcode([] {
                  volatile double r = zero / zero;
                  (void)r;
                  FFloatExceptionHandler::CheckFlags();
              }),
              129);
    EXPECT_EQ(ThrownSubcode([] {
                  volatile double r = 1.0 / zero;
                  (void)r;
                  FFloatExceptionHandler::CheckFlags();
              }),
              131);
    EXPECT_EQ(ThrownSubcode([] {
                  volatile double r = big * big;
                  (void)r;
                  FFloatExceptionHandler::CheckFlags();
              }),
              132);
    // Underflow and inexact results are routine and pass.
    EXPECT_EQ(ThrownSubcode([] {
                  // 1e-308 / 1e308 is about 1e-616, far below the smallest double, so it becomes
                  // zero. Getting -1 also requires that the overflow flag of the step before was
                  // cleared when it threw.
                  volatile double r = 1e-308 / big;
                  (void)r;
                  FFloatExceptionHandler::CheckFlags();
              }),
              -1);
    trap.Remove();
    // Without the trap the flags are only cleared.
    EXPECT_EQ(ThrownSubcode([] {
                  volatile double r = zero / zero;
                  (void)r;
                  FFloatExceptionHandler::CheckFlags();
              }),
              -1);
    EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
}

// Each calculation thread has a trap of its own: installing, raising and removing one in a thread leaves
// another thread's trap and flags as they were, and the signal action stays while any thread holds one.
TEST(FloatTrap, EachThreadHasItsOwnTrapAndFlags) {
    std::signal(SIGFPE, SIG_DFL);
    FFloatExceptionHandler outer;
    ASSERT_EQ(outer.Install(), 1);
    FFloatExceptionHandler::ClearFlags();
    bool otherSawNone = false, otherInstalled = false;
    int otherSubcode = 0;
    // A new thread inherits its creator's floating-point flags, hence the clearing above. The join
    // means that the checks below run after this thread's own trap is destroyed.
    std::thread([&] {
        otherSawNone = !FFloatExceptionHandler::IsInstalled();
        // The check without a trap must also clear this flag, or it could surface later in place
        // of the expected 132.
        std::feraiseexcept(FE_DIVBYZERO);
        EXPECT_EQ(ThrownSubcode([] { FFloatExceptionHandler::CheckFlags(); }), -1) << "no trap here yet";
        FFloatExceptionHandler own;
        otherInstalled = own.Install() == 1;
        std::feraiseexcept(FE_OVERFLOW);
        otherSubcode = ThrownSubcode([] { FFloatExceptionHandler::CheckFlags(); });
    }).join();
    EXPECT_TRUE(otherSawNone);
    EXPECT_TRUE(otherInstalled);
    EXPECT_EQ(otherSubcode, 132);
    EXPECT_TRUE(FFloatExceptionHandler::IsInstalled());
    EXPECT_TRUE(TrapInPlace()) << "the other thread's removal keeps this thread's action";
    EXPECT_EQ(ThrownSubcode([] { FFloatExceptionHandler::CheckFlags(); }), -1) << "its flags were its own";
    outer.Remove();
    EXPECT_EQ(CurrentHandler(), SIG_DFL);
}
