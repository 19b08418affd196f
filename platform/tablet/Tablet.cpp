/*
 * Routes tablet packets to one window at a time. The Qt event filter or the scripted source builds
 * a PACKET; DeliverTabletPacket queues it under a new serial for the first enabled context in the
 * list and calls that context's owner, which fetches it with WTPacket. The list, the queue, the
 * serial counter and the current source are shared by the whole program. A source that reports a
 * tablet must be set before WTOpen can succeed.
 */
#include "platform/tablet/Tablet.h"

#include <QApplication>
#include <QInputDevice>
#include <QScreen>
#include <QTabletEvent>

#include <algorithm>
#include <deque>
#include <list>
#include <memory>
#include <utility>

namespace {

// A context's address serves as its HCTX, so it must stay at one place in memory for as long as it
// is open.
struct Context {
    ITabletWindow* owner;
    LOGCONTEXT lc;
    bool enabled;
};

struct Queued {
    unsigned serial;
    HCTX ctx;
    PACKET packet;
};

// Contexts in overlap order: the front is on top.
std::list<std::unique_ptr<Context>>& Contexts() {
    static std::list<std::unique_ptr<Context>> contexts;
    return contexts;
}
std::deque<Queued>& Queue() {
    static std::deque<Queued> queue;
    return queue;
}
unsigned nextSerial = 1;
ITabletSource* source = nullptr;

// Compares addresses without reading through the handle, so null or a handle not in the list gives
// nullptr.
Context* Find(HCTX ctx) {
    for (auto& c : Contexts())
        if (reinterpret_cast<HCTX>(c.get()) == ctx)
            return c.get();
    return nullptr;
}

// Splicing relinks the list node without moving the Context, so handles stay valid.
void MoveToFront(Context* c) {
    auto& list = Contexts();
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end())
        list.splice(list.begin(), list, it);
}

class QtTabletSource final : public ITabletSource, public QObject {
public:
    bool Present() const override {
        for (const QInputDevice* d : QInputDevice::devices())
            if (d->type() == QInputDevice::DeviceType::Stylus || d->type() == QInputDevice::DeviceType::Puck)
                return true;
        return false;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::TabletPress || type == QEvent::TabletRelease || type == QEvent::TabletMove) {
            auto* t = static_cast<QTabletEvent*>(event);
            const QScreen* screen = QGuiApplication::primaryScreen();
            // Without a screen a 1 by 1 area stands in, which keeps the divisions below from
            // dividing by zero.
            const QRectF area = screen ? QRectF(screen->geometry()) : QRectF(0, 0, 1, 1);
            PACKET p;
            // Counts grow to the right and upwards, as on the tablet.
            p.pkX = static_cast<int32>((t->globalPosition().x() - area.left()) / area.width() * ExtentX());
            // Screen y grows downwards, so it is measured from the bottom: on a screen 1000 high
            // with its top at 0, y = 250 gives 0.75 * 32767, cut to 24575.
            p.pkY = static_cast<int32>((area.bottom() - t->globalPosition().y()) / area.height() * ExtentY());
            unsigned button = 0;
            switch (t->button()) {
            case Qt::RightButton:
                button = 1;
                break;
            case Qt::MiddleButton:
                button = 2;
                break;
            default:
                break;
            }
            const unsigned change = type == QEvent::TabletPress     ? TBN_DOWN
                                    : type == QEvent::TabletRelease ? TBN_UP
                                                                    : TBN_NONE;
            // A right-button press gives (2 << 16) | 1 = 0x20001. The left button and a plain move
            // both have 0 in the low word; the high word tells them apart.
            p.pkButtons = (change << 16) | button;
            // Taken by a context: the pointer is not moved by the tablet as well.
            if (DeliverTabletPacket(p)) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Returns the source replaced, so that a temporary one can put it back.
ITabletSource* SetTabletSource(ITabletSource* s) {
    return std::exchange(source, s);
}

void InstallQtTabletSource() {
    static QtTabletSource* qt = nullptr;
    // Before the application exists nothing is recorded, so a later call can still install the
    // filter; after that, further calls do nothing.
    if (qt || !qApp)
        return;
    qt = new QtTabletSource;
    qApp->installEventFilter(qt);
    // A source set earlier stays the current one, though the filter still delivers Qt's tablet
    // events.
    if (!source)
        source = qt;
}

unsigned WTInfo(unsigned category, unsigned, LOGCONTEXT* context) {
    if (category != WTI_DEFCONTEXT || !source || !source->Present())
        return 0;
    // With a null context the call only tells whether a tablet is present, by a result other than
    // 0.
    if (context) {
        *context = LOGCONTEXT{};
        context->lcName = "Default";
        context->lcPktData = PK_BUTTONS | PK_X | PK_Y;
        context->lcInExtX = source->ExtentX();
        context->lcInExtY = source->ExtentY();
    }
    return static_cast<unsigned>(sizeof(LOGCONTEXT));
}

// The new context goes on top at once. Its window is held as a plain pointer, so it must outlive
// the context or close it first.
HCTX WTOpen(ITabletWindow* window, const LOGCONTEXT* context, bool enable) {
    if (!window || !context || !source || !source->Present())
        return nullptr;
    auto c = std::make_unique<Context>(Context{window, *context, enable});
    HCTX handle = reinterpret_cast<HCTX>(c.get());
    Contexts().push_front(std::move(c));
    return handle;
}

bool WTClose(HCTX ctx) {
    auto& list = Contexts();
    const auto it = std::find_if(list.begin(), list.end(),
                                 [ctx](const auto& p) { return reinterpret_cast<HCTX>(p.get()) == ctx; });
    if (it == list.end())
        return false;
    list.erase(it);
    auto& q = Queue();
    // Packets still waiting go too; otherwise a later context allocated at the same address could
    // fetch them.
    q.erase(std::remove_if(q.begin(), q.end(), [ctx](const Queued& e) { return e.ctx == ctx; }), q.end());
    return true;
}

bool WTEnable(HCTX ctx, bool enable) {
    Context* c = Find(ctx);
    if (!c)
        return false;
    c->enabled = enable;
    return true;
}

bool WTOverlap(HCTX ctx, bool toTop) {
    Context* c = Find(ctx);
    if (!c)
        return false;
    if (toTop) {
        MoveToFront(c);
    } else {
        auto& list = Contexts();
        auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
        // At the bottom it still gets packets when no context above it is enabled.
        list.splice(list.end(), list, it);
    }
    return true;
}

// Serial and context must both match. A fetched packet leaves the queue, so a second fetch fails;
// a null packet just discards it.
bool WTPacket(HCTX ctx, unsigned serial, PACKET* packet) {
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->serial == serial && it->ctx == ctx) {
            if (packet)
                *packet = it->packet;
            q.erase(it);
            return true;
        }
    }
    return false;
}

bool DeliverTabletPacket(const PACKET& packet) {
    for (auto& c : Contexts()) {
        if (!c->enabled)
            continue;
        HCTX ctx = reinterpret_cast<HCTX>(c.get());
        const unsigned serial = nextSerial++;
        // Queued before the owner is told, because EvPacket may fetch it straight away.
        Queue().push_back({serial, ctx, packet});
        // Unfetched packets are not kept for ever.
        while (Queue().size() > 128)
            Queue().pop_front();
        // The loop ends right after this call and does not touch the context again, so the owner
        // may close it from EvPacket.
        c->owner->EvPacket(serial, ctx);
        return true;
    }
    return false;
}

// Sources that overlap must be destroyed in reverse order, since each puts back the one it found.
ScriptedTabletSource::ScriptedTabletSource() : previous(SetTabletSource(this)) {}
ScriptedTabletSource::~ScriptedTabletSource() {
    SetTabletSource(previous);
}

bool ScriptedTabletSource::Send(unsigned button, unsigned change, int32 x, int32 y) {
    PACKET p;
    // The mask keeps a large button number from spilling into the change in the high word.
    p.pkButtons = (change << 16) | (button & 0xFFFF);
    p.pkX = x;
    p.pkY = y;
    return DeliverTabletPacket(p);
}
