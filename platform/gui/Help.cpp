#include "platform/gui/Help.h"

#include "platform/gui/QtServices.h"
#include "platform/gui/ResourceTables.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <map>
#include <utility>

namespace {

std::string FolderOf(const std::string& file) {
    const std::size_t dot = file.find('.');
    std::string base = file.substr(0, dot);
    for (char& c : base)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return base;
}

IHelpService* installed = nullptr;

class NullHelp final : public IHelpService {
public:
    bool WinHelp(HWND, const std::string&, unsigned, unsigned long) override { return false; }
} nullHelp;

// A help window whose links resolve against the compiled-in pages. Esc closes it, as it closes a dialog; a
// closed window is gone, so the next request builds a fresh one beside whoever asks.
class THelpBrowser final : public QTextBrowser {
public:
    THelpBrowser(std::string folder, QWidget* owner) : QTextBrowser(owner), folder(std::move(folder)) {
        // A dialog-type window, so that the window manager keeps it above the window it belongs to; a plain
        // top-level one may be stacked under the main window, out of sight.
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle("Help");
        resize(kHelpSize);
    }
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::HtmlResource) {
            const std::string page = folder + "/" + name.fileName().toStdString();
            const std::string_view text = HelpResource(page);
            if (!text.empty())
                return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        return QTextBrowser::loadResource(type, name);
    }
    static constexpr QSize kHelpSize{560, 480};

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }

private:
    std::string folder;
};

// Who asked for help: the window the help window belongs to (it stays above it and takes input while that
// window is modal), and the dialog, if one asked, that the help window must leave in view.
struct THelpAsker {
    QWidget* owner = nullptr;
    QRect dialog; // global frame rectangle; empty when no dialog asked
};

QRect GlobalFrameOf(QWidget* w) {
    if (w->isWindow())
        return w->frameGeometry();
    // A dialog inside the workspace: its child window's frame.
    if (auto* child = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        w = child;
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The active modal dialog when one is up (nothing else takes input then), else the owner's own window, else
// the program's active window.
THelpAsker AskerOf(HWND handle) {
    THelpAsker asker;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        asker.owner = modal;
        if (qobject_cast<QDialog*>(modal))
            asker.dialog = modal->frameGeometry();
        return asker;
    }
    QWidget* w = WidgetOf(handle);
    asker.owner = w ? w->window() : QApplication::activeWindow();
    if (w && qobject_cast<QDialog*>(w) && w->isVisible())
        asker.dialog = GlobalFrameOf(w);
    return asker;
}

// Beside the dialog on the side with room for it, narrowed to the room there when need be, never over the
// dialog while the screen has room beside, below or above it; over as little of it as can be otherwise.
QRect BesideDialog(const QRect& dialog, QSize size, const QRect& screen, const QMargins& frame) {
    constexpr int kGap = 8;
    constexpr QSize kLeast{200, 160};
    size = size.boundedTo(screen.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    const int outerWidth = size.width() + frame.left() + frame.right();
    const int outerHeight = size.height() + frame.top() + frame.bottom();
    const int right = screen.right() - dialog.right() - kGap;
    const int left = dialog.left() - screen.left() - kGap;
    const int below = screen.bottom() - dialog.bottom() - kGap;
    const int above = dialog.top() - screen.top() - kGap;
    const auto clampY = [&](int y) { return std::clamp(y, screen.top(), screen.bottom() + 1 - outerHeight); };
    const auto clampX = [&](int x) { return std::clamp(x, screen.left(), screen.right() + 1 - outerWidth); };
    const int leastWidth = kLeast.width() + frame.left() + frame.right();
    const int leastHeight = kLeast.height() + frame.top() + frame.bottom();
    QRect outer;
    if (std::max(right, left) >= leastWidth) {
        const bool onRight = right >= outerWidth || right >= left;
        const int width = std::min(outerWidth, onRight ? right : left);
        const int x = onRight ? dialog.right() + 1 + kGap : dialog.left() - kGap - width;
        outer = QRect(x, clampY(dialog.top()), width, outerHeight);
    } else if (std::max(below, above) >= leastHeight) {
        const bool onBelow = below >= outerHeight || below >= above;
        const int height = std::min(outerHeight, onBelow ? below : above);
        const int y = onBelow ? dialog.bottom() + 1 + kGap : dialog.top() - kGap - height;
        outer = QRect(clampX(dialog.left()), y, outerWidth, height);
    } else {
        // No room anywhere: the side with the most room, so the least of the dialog is covered.
        const int x = right >= left ? screen.right() + 1 - outerWidth : screen.left();
        outer = QRect(x, clampY(dialog.top()), outerWidth, outerHeight);
    }
    return outer.marginsRemoved(frame);
}

// A dialog's help opens beside it; other help opens inside the main window's work area, clear of its menu
// and tool bars, at its right.
void Place(QWidget* help, const THelpAsker& asker) {
    QWidget* owner = asker.owner;
    if (!owner)
        return;
    QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // The window manager's frame, as the owner has it, until the help window has one of its own.
    const QWidget* framed = help->isVisible() ? help : owner->window();
    const QRect inner = framed->geometry(), outer = framed->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (!asker.dialog.isEmpty() && screen) {
        help->setGeometry(BesideDialog(asker.dialog, help->size(), screen->availableGeometry(), frame));
        return;
    }
    QRect area = owner->geometry();
    if (auto* main = qobject_cast<QMainWindow*>(owner); main && main->centralWidget())
        area = QRect(main->centralWidget()->mapToGlobal(QPoint(0, 0)), main->centralWidget()->size());
    const QSize size = help->size().boundedTo(area.size().expandedTo(QSize(200, 150)));
    const QPoint topLeft(std::max(area.left(), area.right() - size.width() - 16),
                         area.top() + std::min(16, std::max(0, area.height() - size.height())));
    help->setGeometry(QRect(topLeft, size));
}

} // namespace

IHelpService& HelpService() {
    return installed ? *installed : nullHelp;
}
IHelpService* SetHelpService(IHelpService* service) {
    return std::exchange(installed, service);
}

std::string HelpPageFor(const std::string& file, unsigned command, unsigned long data) {
    const std::string folder = FolderOf(file);
    if (command == HELP_HELPONHELP)
        return "qar/helponhelp.html";
    if (command == HELP_CONTEXT || command == HELP_CONTEXTPOPUP) {
        const std::string page = folder + "/" + std::to_string(data) + ".html";
        if (!HelpResource(page).empty())
            return page;
    }
    return folder + "/contents.html";
}

RecordingHelpService::RecordingHelpService() : previous(SetHelpService(this)) {}
RecordingHelpService::~RecordingHelpService() {
    SetHelpService(previous);
}
bool RecordingHelpService::WinHelp(HWND, const std::string& file, unsigned command, unsigned long data) {
    calls.push_back({file, command, data});
    return command != HELP_QUIT;
}

struct QtHelpService::Impl {
    std::map<std::string, QPointer<THelpBrowser>> windows;
};

QtHelpService::QtHelpService() : impl(new Impl) {}
QtHelpService::~QtHelpService() {
    for (auto& [file, window] : impl->windows)
        delete window.data();
    delete impl;
}

bool QtHelpService::WinHelp(HWND owner, const std::string& file, unsigned command, unsigned long data) {
    const std::string folder = FolderOf(file);
    QPointer<THelpBrowser>& window = impl->windows[folder];
    if (command == HELP_QUIT) {
        delete window.data();
        return true;
    }
    const std::string page = HelpPageFor(file, command, data);
    if (HelpResource(page).empty())
        return false;
    const THelpAsker asker = AskerOf(owner);
    // A window that belongs to another window is not moved over to this one: it goes, and a new one opens
    // here, stacked with the window that asked. So does one closed a moment ago and not yet gone.
    if (window && (window->parentWidget() != asker.owner || !window->isVisible()))
        delete window.data();
    const bool fresh = !window;
    if (fresh)
        window = new THelpBrowser(folder, asker.owner);
    window->setSource(QUrl(QString::fromStdString(page.substr(page.find('/') + 1))));
    if (fresh)
        Place(window, asker);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

QTextBrowser* QtHelpService::WindowOf(const std::string& file) const {
    auto it = impl->windows.find(FolderOf(file));
    return it == impl->windows.end() ? nullptr : it->second.data();
}
