/*
 * A label that shows what a link is doing. Follow connects a link's Progress signal to Show,
 * Describe turns one progress into text, and Show displays it here and in the current wait window,
 * if there is one. Plain-text format shows the texts literally.
 */
#include "ui/diagnostics/link_progress_label.h"

#include "link/data_communication.h"
#include "protocol/frame.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/widget_names.h"

#include <QLocale>

namespace r52 {

namespace {

// What a request of `frameType` does, as a language key.
QString OperationKey(uint8_t frameType) {
    // Example: a known frame type with value n gives the key "linkFrame" followed by n in decimal.
    // Any other type gives "linkFrameOther".
    switch (frameType) {
    case frame_type::Status:
    case frame_type::ReadSettings:
    case frame_type::WriteSettings:
    case frame_type::ReadTable:
    case frame_type::WriteTable:
    case frame_type::StartFirmware:
    case frame_type::FactoryReset:
    case frame_type::ProfileText:
        return QStringLiteral("linkFrame%1").arg(frameType);
    default:
        return QStringLiteral("linkFrameOther");
    }
}

} // namespace

TLinkProgressLbl::TLinkProgressLbl(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("NoLangLinkProgressLab"));
    setTextFormat(Qt::PlainText);
}

void TLinkProgressLbl::Follow(TDataCommunicationT& link) {
    // Each call adds a connection, so following two links shows the progress of both.
    connect(&link, &TDataCommunicationT::Progress, this, &TLinkProgressLbl::Show);
}

QString TLinkProgressLbl::Describe(const TLinkProgress& progress) {
    const QLocale locale;
    // The direction picks "linkTo" or "linkFrom". The byte count is formatted in the default
    // locale, e.g. 12345 as "12,345" in English.
    return T(progress.toDevice ? QStringLiteral("linkTo") : QStringLiteral("linkFrom"),
             {T(OperationKey(progress.frameType)), QString::number(progress.frame),
              locale.toString(progress.bytes)});
}

void TLinkProgressLbl::Show(const TLinkProgress& progress) {
    const QString text = Describe(progress);
    setText(text);
    // The same text is copied into a wait window only while one is current.
    if (TGWaitFrm* wait = TGWaitFrm::Current())
        wait->SetProgressText(text);
}

} // namespace r52
