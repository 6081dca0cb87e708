#pragma once

// The configuration report as a document: one self-contained HTML file (its
// style inside, nothing fetched), a PDF made from the same HTML by Qt's text
// document, or pages for any paint device (a printer).

#include "report/config_report.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;

namespace r52 {

// The code of a language file's language ("English" -> "en", "Deutsch" ->
// "de"), which the document names for its readers.
[[nodiscard]] QString ReportLanguageCode(const QString& languageName);

// `language` names the document's language for readers ("en", "de").
[[nodiscard]] QString ReportHtml(const TConfigReport& report, const QString& language);

// Lays the HTML out on `device`'s pages (a PDF writer or a printer). Needs a
// QGuiApplication (fonts).
void PrintReportHtml(const QString& html, QPagedPaintDevice& device);

// The PDF bytes of the HTML: A4, with margins. Needs a QGuiApplication.
[[nodiscard]] QByteArray ReportPdf(const QString& html, const QString& title);

enum class TReportFormat { Html, Pdf, Unknown };
// By the name's suffix: ".pdf", ".html" or ".htm" (any letter case).
[[nodiscard]] TReportFormat ReportFormatOf(const QString& path);

// Writes the report to `path` in the form its suffix names, whole or not at
// all: a failure leaves an existing file as it was. False with `reason` set
// when the suffix is unknown or the file cannot be written.
[[nodiscard]] bool WriteReportFile(const QString& path, const TConfigReport& report,
                                   const QString& language, QString& reason);

} // namespace r52
