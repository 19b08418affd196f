#pragma once
// What a dialog names on screen, and whether its help page names it too: the texts of its buttons, check
// boxes, group boxes, tabs, sheet columns and labels, as a reader of the page looks for them.

#include "platform/gui/ResourceTables.h"
#include "platform/gui/TDialog.h"
#include "platform/sheet/TSpreadSheet.h"
#include "platform/sheet/TTabStrip.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

#include <QList>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace dialog_names {

inline std::string Collapsed(QString text) {
    return text.replace(QRegularExpression("\\s+"), " ").trimmed().toStdString();
}

// A name as the page gives it: without the mnemonic marks, the colon, and a unit the run's unit system puts
// after it ("Width (ft):" and "Width (m):" are both "Width").
inline std::string Name(QString text) {
    static const QRegularExpression unit(
        R"(\s*\((ft|m|cm|in|mph|km/h|deg F|deg C|\$/sq ft|\$/sq m|\$/cu yd|\$/cu m|\$/ft|\$/m)\)\s*:?\s*$)");
    text.remove('&');
    text = QString::fromStdString(Collapsed(text));
    text.remove(unit);
    while (text.endsWith(':'))
        text.chop(1);
    return Collapsed(text);
}

// A label that is a sentence tells the user what to do; it is shown whole and is no name.
inline bool IsSentence(const QString& text) {
    const QString t = text.trimmed();
    return t.endsWith('.') || t.contains('\n') || t.size() > 60;
}

inline bool HasLetter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); });
}

// The names dialog shows now (its current tab page included). Controls of valueIds (in the dialog or in
// one of its pages) show values, not names. Of a dialog that is not the program's own only the controls
// the program put in count (they carry their control id).
inline std::set<std::string> NamesShown(QWidget* dialog, const std::set<int>& valueIds = {}) {
    std::set<const QWidget*> values;
    QList<TDialog*> dialogs = dialog->findChildren<TDialog*>();
    if (auto* own = dynamic_cast<TDialog*>(dialog))
        dialogs.push_back(own);
    for (TDialog* d : dialogs)
        for (int id : valueIds)
            if (QWidget* c = d->Control(id))
                values.insert(c);
    const bool own = dynamic_cast<TDialog*>(dialog) != nullptr;
    std::set<std::string> names;
    const auto add = [&](const QString& text) {
        const std::string name = Name(text);
        if (HasLetter(name))
            names.insert(name);
    };
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog) || values.count(w) || (!own && !w->property("controlId").isValid()))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(g->title());
        else if (auto* l = qobject_cast<QLabel*>(w); l && !IsSentence(l->text()))
            add(l->text());
        else if (auto* tabs = dynamic_cast<TTabStrip*>(w))
            for (int i = 0; i < tabs->GetTabCount(); ++i)
                add(QString::fromStdString(tabs->GetCaption(i)));
        else if (auto* sheet = dynamic_cast<TSpreadSheet*>(w))
            for (int c = 1; c <= sheet->GetMaxCols(); ++c)
                if (sheet->GetColumnWidth(c) > 0)
                    add(QString::fromStdString(sheet->GetCellText(c, 0)));
    }
    return names;
}

// A help page's text as its reader sees it: no tags, entities read, white space collapsed.
inline std::string PageText(const std::string& page) {
    const std::string_view html = HelpResource(page);
    QString text = QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));
    text.remove(QRegularExpression("<[^>]*>"));
    text.replace("&nbsp;", " ").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
    text.replace("&#39;", "'").replace("&amp;", "&");
    return Collapsed(text);
}

// The names a page leaves out, one a line.
inline std::string Unnamed(const std::string& page, const std::set<std::string>& names) {
    const std::string text = PageText(page);
    std::string missing;
    for (const std::string& name : names)
        if (text.find(name) == std::string::npos)
            missing += "\n    \"" + name + "\"";
    return missing;
}

} // namespace dialog_names
