#pragma once

#include <QGroupBox>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace r52 {

// What the user may change in user mode: one check box per right of the
// settings image's user-rights and extra-rights bytes (administrator mode
// only), and the hidden test-mode flag.
class TUserRightsFra : public QWidget {
    Q_OBJECT
public:
    explicit TUserRightsFra(QWidget* parent = nullptr);

    // The check boxes in binding order, user rights then extra rights.
    [[nodiscard]] const QList<QCheckBox*>& RightBoxes() const { return rights_; }

signals:
    // The user clicked the right check box `name`.
    void RightClicked(const QString& name, bool checked);

private:
    QList<QCheckBox*> rights_;
};

// The MCI group: active flag, own address, speed (hidden), repeater use,
// repeater reports and the repeater ID, each enabled only when it applies.
class TMciGroupFra : public QGroupBox {
    Q_OBJECT
public:
    explicit TMciGroupFra(QWidget* parent = nullptr);

    // selfAddr and the repeater hint need the MCI active; the repeater
    // controls also need the hint.
    void ApplyEnabling();

private:
    QCheckBox* activeChk_;
    QCheckBox* rrHintChk_;
    QList<QWidget*> needActive_;
    QList<QWidget*> needRepeater_;
};

} // namespace r52
