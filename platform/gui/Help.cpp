#include "platform/gui/Help.h"

#include "platform/gui/QtServices.h"
#include "platform/gui/ResourceTables.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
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

// A help window whose links resolve against the compiled-in pages.
class THelpBrowser final : public QTextBrowser {
public:
    explicit THelpBrowser(std::string folder) : folder(std::move(folder)) {
        setWindowTitle("Help");
        resize(560, 480);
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

private:
    std::string folder;
};

// The window that asked: the active modal dialog when one is up (nothing else takes input then), else
// the owner's own window, else the program's active window.
QWidget* OwnerWindow(HWND owner) {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* w = WidgetOf(owner))
        return w->window();
    return QApplication::activeWindow();
}

// The help window belongs to the window that asked, so it stays above it and takes input while that
// window is modal. It opens inside that window's work area, clear of its menu and tool bars.
void ShowAbove(QWidget* help, QWidget* owner) {
    if (owner && help->parentWidget() != owner) {
        help->setParent(owner, Qt::Window);
        help->setAttribute(Qt::WA_DeleteOnClose, false);
        help->setProperty("placed", false);
    }
    if (owner && !help->property("placed").toBool()) {
        QRect area = owner->geometry();
        if (auto* main = qobject_cast<QMainWindow*>(owner); main && main->centralWidget())
            area = QRect(main->centralWidget()->mapToGlobal(QPoint(0, 0)), main->centralWidget()->size());
        const QSize size = help->size().boundedTo(area.size().expandedTo(QSize(200, 150)));
        const QPoint topLeft(std::max(area.left(), area.right() - size.width() - 16),
                             area.top() + std::min(16, std::max(0, area.height() - size.height())));
        help->setGeometry(QRect(topLeft, size));
        help->setProperty("placed", true);
    }
    help->show();
    help->raise();
    help->activateWindow();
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
    if (!window)
        window = new THelpBrowser(folder);
    window->setSource(QUrl(QString::fromStdString(page.substr(page.find('/') + 1))));
    ShowAbove(window, OwnerWindow(owner));
    return true;
}

QTextBrowser* QtHelpService::WindowOf(const std::string& file) const {
    auto it = impl->windows.find(FolderOf(file));
    return it == impl->windows.end() ? nullptr : it->second.data();
}
