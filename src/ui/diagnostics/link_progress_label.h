#pragma once

#include <QLabel>

namespace r52 {

class TDataCommunicationT;
struct TLinkProgress;

// The status bar's account of the exchange with the device: which frame is
// on the line and how many bytes have moved, after every frame and every
// piece of a reply. The wait window, while shown, says the same. The last
// account, or the outcome of the operation, stays until the next exchange.
class TLinkProgressLbl : public QLabel {
    Q_OBJECT
public:
    explicit TLinkProgressLbl(QWidget* parent = nullptr);

    void Follow(TDataCommunicationT& link);
    // What the operation came to, until the next exchange.
    void ShowOutcome(const QString& text) { setText(text); }

    // The sentence for `progress` in the user's language.
    [[nodiscard]] static QString Describe(const TLinkProgress& progress);

private:
    void Show(const TLinkProgress& progress);
};

} // namespace r52
