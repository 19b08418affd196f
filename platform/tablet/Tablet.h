#pragma once
// Tablet contexts and packets in the vocabulary the digitizer code was written against. A window opens a
// context, enables it and puts it on top; each packet, in raw tablet counts, goes to the owner of the
// enabled context that was put on top last, not to the window under the pointer. The owner is told a packet
// is waiting and fetches it with WTPacket. Packets come from Qt's tablet events or, in tests, from a
// scripted source.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <string>

struct HCTX__;
using HCTX = HCTX__*;

inline constexpr unsigned WT_PACKET = 0x7FF0;
inline constexpr unsigned WTI_DEFCONTEXT = 3;
inline constexpr unsigned CXO_SYSTEM = 0x0001;
inline constexpr unsigned CXO_MESSAGES = 0x0004;
inline constexpr unsigned PK_BUTTONS = 0x0040;
inline constexpr unsigned PK_X = 0x0080;
inline constexpr unsigned PK_Y = 0x0100;
// Button changes in the high word of pkButtons.
inline constexpr unsigned TBN_NONE = 0;
inline constexpr unsigned TBN_UP = 1;
inline constexpr unsigned TBN_DOWN = 2;

struct LOGCONTEXT {
    std::string lcName;
    unsigned lcOptions = 0;
    unsigned lcPktData = 0;
    unsigned lcPktMode = 0;
    int32 lcInOrgX = 0, lcInOrgY = 0, lcInExtX = 0, lcInExtY = 0; // the tablet's counts
};

struct PACKET {
    uint32 pkButtons = 0; // low word the button (0-15), high word the change
    int32 pkX = 0;
    int32 pkY = 0;
};

// A window that takes tablet packets.
class ITabletWindow {
public:
    virtual ~ITabletWindow() = default;
    // A packet with this serial waits for context ctx; fetch it with WTPacket.
    virtual void EvPacket(unsigned serial, HCTX ctx) = 0;
};

// Fills the default context; 0 when no tablet is present.
unsigned WTInfo(unsigned category, unsigned index, LOGCONTEXT* context);
// Opens a context for window; nullptr when no tablet is present.
HCTX WTOpen(ITabletWindow* window, const LOGCONTEXT* context, bool enable);
bool WTClose(HCTX ctx);
bool WTEnable(HCTX ctx, bool enable);
// On top: the context that receives the packets (among the enabled ones).
bool WTOverlap(HCTX ctx, bool toTop);
// Fetches the packet with this serial; false when it is gone or belongs to another context.
bool WTPacket(HCTX ctx, unsigned serial, PACKET* packet);

// Where packets come from.
class ITabletSource {
public:
    virtual ~ITabletSource() = default;
    virtual bool Present() const = 0;
    // The tablet's extent in counts.
    virtual int32 ExtentX() const { return 32767; }
    virtual int32 ExtentY() const { return 32767; }
};

// Hands a packet from the source to the owner of the context on top; false when no context takes it.
bool DeliverTabletPacket(const PACKET& packet);

// Installs itself for its lifetime: a tablet that is present and sends what the test says.
class ScriptedTabletSource final : public ITabletSource {
public:
    ScriptedTabletSource();
    ~ScriptedTabletSource() override;
    bool Present() const override { return present; }
    // A packet: button with change (TBN_DOWN, TBN_UP or TBN_NONE for a move) at raw counts (x, y).
    bool Send(unsigned button, unsigned change, int32 x, int32 y);
    bool present = true;

private:
    ITabletSource* previous;
};

ITabletSource* SetTabletSource(ITabletSource* source);
// The Qt source: tablet events of the application turned into packets in counts. Installed by the
// program at start.
void InstallQtTabletSource();
