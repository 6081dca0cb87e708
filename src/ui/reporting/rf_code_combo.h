#pragma once

#include <QComboBox>
#include <optional>

class QLabel;

namespace r52 {

// A lookup combo on the frequency list: it shows RF codes and its value is a
// frequency. The value is kept while the list is filtered, so a channel
// outside the device's range shows blank and comes back once it is visible.
class TRfCodeComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(qlonglong KeyValue READ KeyValueOrZero WRITE SetKeyValue)
public:
    // `frequencies`: the (filtered) frequency table.
    TRfCodeComboBox(QAbstractItemModel& frequencies, QWidget* parent = nullptr);

    // The frequency chosen or loaded; none before either.
    [[nodiscard]] std::optional<qint64> Key() const { return key_; }
    [[nodiscard]] qlonglong KeyValueOrZero() const { return key_.value_or(0); }
    void SetKeyValue(qlonglong frequency);
    void ClearKey();
    // Its label: the drop-down is measured in the label's font.
    void SetCaptionLabel(QLabel* label) { caption_ = label; }
    // The drop-down width: the widest visible RF code in the label's font,
    // plus a scroll bar and 8 pixels, never narrower than the combo.
    [[nodiscard]] int PopupWidth() const;

    void showPopup() override;

private:
    void Relocate();
    void OnActivated(int row);

    QAbstractItemModel& model_;
    std::optional<qint64> key_;
    QLabel* caption_ = nullptr;
    bool relocating_ = false;
};

} // namespace r52
