/*
 * Drives the tablet interface from a scripted source instead of a device and checks which window
 * gets its packets. A test creates the source, opens a context for a window and calls Send; the
 * window's EvPacket receives a serial number and a context, which WTPacket exchanges for the
 * packet itself. A context has to be enabled to receive packets, and a packet can be fetched once.
 */
#include "platform/tablet/Tablet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Fetches inside EvPacket, so got holds just the packets that WTPacket really handed over.
struct Window : ITabletWindow {
    std::vector<PACKET> got;
    void EvPacket(unsigned serial, HCTX ctx) override {
        PACKET p;
        if (WTPacket(ctx, serial, &p))
            got.push_back(p);
    }
};

HCTX OpenDisabled(Window& w) {
    LOGCONTEXT lc;
    EXPECT_GT(WTInfo(WTI_DEFCONTEXT, 0, &lc), 0u);
    lc.lcName = "QAR Digitizing";
    lc.lcOptions |= CXO_MESSAGES;
    lc.lcPktData = PK_BUTTONS | PK_X | PK_Y;
    // Relative mode makes pkButtons report a change: the button number in the low word, TBN_DOWN
    // in the high word for a press.
    lc.lcPktMode = PK_BUTTONS;
    HCTX ctx = WTOpen(&w, &lc, true);
    WTEnable(ctx, false);
    return ctx;
}
} // namespace

TEST(Tablet, NoTabletNoContext) {
    ScriptedTabletSource tablet;
    tablet.present = false;
    LOGCONTEXT lc;
    EXPECT_EQ(WTInfo(WTI_DEFCONTEXT, 0, &lc), 0u);
    Window w;
    EXPECT_EQ(WTOpen(&w, &lc, true), nullptr);
}

TEST(Tablet, PacketsGoToTheWindowThatEnabledItsContextLast) {
    ScriptedTabletSource tablet;
    Window view, keypad;
    HCTX viewCtx = OpenDisabled(view);
    HCTX padCtx = OpenDisabled(keypad);
    EXPECT_FALSE(tablet.Send(0, TBN_DOWN, 1, 2)); // nothing enabled yet
    WTEnable(viewCtx, true);
    WTOverlap(viewCtx, true);
    EXPECT_TRUE(tablet.Send(0, TBN_DOWN, 1200, 3400));
    ASSERT_EQ(view.got.size(), 1u);
    EXPECT_EQ(view.got[0].pkButtons, (TBN_DOWN << 16) | 0u);
    EXPECT_EQ(view.got[0].pkX, 1200);
    EXPECT_EQ(view.got[0].pkY, 3400);
    // The keypad takes the tablet: the view's context is disabled and the keypad's enabled on top.
    WTEnable(viewCtx, false);
    WTOverlap(viewCtx, false);
    WTEnable(padCtx, true);
    WTOverlap(padCtx, true);
    tablet.Send(14, TBN_DOWN, 5, 6);
    ASSERT_EQ(keypad.got.size(), 1u);
    EXPECT_EQ(keypad.got[0].pkButtons & 0xFFFF, 14u);
    EXPECT_EQ(view.got.size(), 1u);
    // Closing the keypad's context gives the packets back to the view once it is enabled again.
    WTClose(padCtx);
    WTEnable(viewCtx, true);
    WTOverlap(viewCtx, true);
    tablet.Send(0, TBN_NONE, 7, 8);
    EXPECT_EQ(view.got.size(), 2u);
    WTClose(viewCtx);
}

TEST(Tablet, APacketIsFetchedOnceAndOnlyByItsContext) {
    ScriptedTabletSource tablet;
    // Notes the serial and context without fetching, so that the test decides when and with which
    // handle to fetch.
    struct Lazy : ITabletWindow {
        unsigned serial = 0;
        HCTX ctx = nullptr;
        void EvPacket(unsigned s, HCTX c) override {
            serial = s;
            ctx = c;
        }
    } w;
    LOGCONTEXT lc;
    WTInfo(WTI_DEFCONTEXT, 0, &lc);
    HCTX ctx = WTOpen(&w, &lc, true);
    tablet.Send(3, TBN_DOWN, 10, 20);
    PACKET p;
    // A foreign handle must be refused without using up the packet, or the next fetch would fail.
    EXPECT_FALSE(WTPacket(reinterpret_cast<HCTX>(&lc), w.serial, &p));
    EXPECT_TRUE(WTPacket(ctx, w.serial, &p));
    EXPECT_EQ(p.pkButtons & 0xFFFF, 3u);
    EXPECT_FALSE(WTPacket(ctx, w.serial, &p));
    WTClose(ctx);
}
