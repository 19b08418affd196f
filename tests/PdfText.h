#pragma once

#include <QProcess>
#include <QString>

#include <string>

// The text of a PDF file as pdftotext lays it out; empty when the tool cannot read it.
inline std::string PdfText(const std::string& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    if (!p.waitForFinished(30000))
        return {};
    return p.readAllStandardOutput().toStdString();
}
