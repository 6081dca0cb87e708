/*
 * Renders a TConfigReport as one self-contained HTML string. The PDF and the printed pages are
 * laid out from that same HTML by QTextDocument. ReportHtml escapes every piece of report text and
 * writes the title, intro, legend and then each table, highlighting marked cells. WriteReportFile
 * chooses HTML or PDF by the file suffix, produces the bytes, and hands them to
 * WriteFileAtomically.
 */
#include "report/report_document.h"

#include "settings/atomic_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace r52 {

namespace {

// Attributes as well as the style sheet: Qt's text document reads the former,
// browsers both, so the HTML file and the PDF look alike.
constexpr const char* Style = R"(
body { font-family: sans-serif; font-size: 10pt; color: #000; }
h1 { font-size: 16pt; margin-bottom: 2pt; }
h2 { font-size: 12pt; margin-top: 14pt; margin-bottom: 4pt; }
p.intro { margin: 0; color: #333; }
table { border-collapse: collapse; margin-bottom: 6pt; }
th { background-color: #e4e4e4; text-align: left; }
th, td { border: 1px solid #999; padding: 3px 6px; }
td.changed { background-color: #ffe3a3; font-weight: bold; }
p.legend { margin-top: 8pt; }
)";

// This must equal the td.changed background in Style. It is repeated as a bgcolor attribute so
// that QTextDocument, which reads the attribute, shows the same colour.
constexpr const char* ChangedColour = "#ffe3a3";

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A marked cell gets the colour, bold text and a trailing asterisk, so the mark is still visible
// when the page is printed without colour.
QString Cell(const TReportCell& cell) {
    if (!cell.marked)
        return QStringLiteral("<td>%1</td>").arg(Escaped(cell.text));
    return QStringLiteral("<td class=\"changed\" bgcolor=\"%1\"><b>%2</b>&nbsp;*</td>")
        .arg(QLatin1String(ChangedColour), Escaped(cell.text));
}

QString Table(const TReportTable& table) {
    QString html = QStringLiteral("<h2>%1</h2>\n").arg(Escaped(table.title));
    // The border, spacing and width attributes repeat the style sheet for QTextDocument.
    html += QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">\n<tr>");
    for (const QString& column : table.header)
        html +=
            QStringLiteral("<th bgcolor=\"#e4e4e4\" align=\"left\">%1</th>").arg(Escaped(column));
    html += QStringLiteral("</tr>\n");
    for (const auto& row : table.rows) {
        html += QStringLiteral("<tr>");
        for (const TReportCell& cell : row)
            html += Cell(cell);
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

} // namespace

QString ReportLanguageCode(const QString& languageName) {
    // Only "Deutsch" maps to "de". Every other name, including an empty one, gives "en".
    return languageName == u"Deutsch" ? QStringLiteral("de") : QStringLiteral("en");
}

QString ReportHtml(const TConfigReport& report, const QString& language) {
    // The multi-argument arg fills %1 to %3 in a single pass. This puts the title into both %2
    // places, and a "%" inside the title is not substituted again. Style is inserted unescaped
    // because it is the fixed CSS above.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta "
                                  "charset=\"utf-8\">\n<title>%2</title>\n<style>%3</style>\n"
                                  "</head>\n<body>\n<h1>%2</h1>\n")
                       .arg(Escaped(language), Escaped(report.title), QLatin1String(Style));
    for (const QString& line : report.intro)
        html += QStringLiteral("<p class=\"intro\">%1</p>\n").arg(Escaped(line));
    // The legend comes before the tables, so the meaning of a mark is read first.
    html += QStringLiteral("<p class=\"legend\">%1</p>\n").arg(Escaped(report.legend));
    for (const TReportTable& table : report.tables)
        html += Table(table);
    return html + QStringLiteral("</body>\n</html>\n");
}

void PrintReportHtml(const QString& html, QPagedPaintDevice& device) {
    QTextDocument document;
    document.setHtml(html);
    document.print(&device);
}

QByteArray ReportPdf(const QString& html, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The PDF is written into bytes in memory. Nothing touches the disk until WriteReportFile
    // commits the result.
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer is scoped so that its destruction finishes the PDF before bytes is returned.
        // Returning inside this block would yield an unfinished file.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("R52config"));
        // The page is A4 portrait with 15 mm on each side.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        PrintReportHtml(html, writer);
    } // the writer finishes the file when it goes
    return bytes;
}

TReportFormat ReportFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"pdf")
        return TReportFormat::Pdf;
    if (suffix == u"html" || suffix == u"htm")
        return TReportFormat::Html;
    return TReportFormat::Unknown;
}

bool WriteReportFile(const QString& path, const TConfigReport& report, const QString& language,
                     QString& reason) {
    const TReportFormat format = ReportFormatOf(path);
    // An unknown suffix is refused before any rendering. The reason given is fixed English.
    if (format == TReportFormat::Unknown) {
        reason = QStringLiteral("the name must end in .pdf or .html");
        return false;
    }
    const QString html = ReportHtml(report, language);
    // The HTML is stored as UTF-8, which matches its meta charset.
    const QByteArray bytes =
        format == TReportFormat::Pdf ? ReportPdf(html, report.title) : html.toUtf8();
    // Either the whole file replaces the target or nothing changes, and reason receives the
    // system's message.
    return WriteFileAtomically(path, bytes, &reason);
}

} // namespace r52
