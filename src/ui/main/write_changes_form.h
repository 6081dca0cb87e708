#pragma once

// The question before a write: the fields that will change in the device
// (network, field, device value, new value), Write or Cancel, and the option
// to stop asking.

#include "settings/change_list.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace r52 {

class TWriteChangesFrm : public QDialog {
    Q_OBJECT
public:
    explicit TWriteChangesFrm(QWidget* parent = nullptr);

    // Fills the table; the headers and the empty-list text are translated.
    void SetChanges(const std::vector<TSettingChange>& changes);
    // The option box: checked while the question is wanted before writes.
    [[nodiscard]] bool AskAgain() const;
    void SetAskAgain(bool on);

private:
    QLabel* summary_;
    QTableWidget* grid_;
    QCheckBox* askAgain_;
};

// A change's new value as shown: a code change says so without a code.
[[nodiscard]] QString ShownNewValue(const TSettingChange& change);

// Runs the question modally (translated, forgotten by the translation engine
// when it closes). True: write. `askAgain` takes the option box's state.
bool AskWriteChanges(QWidget* parent, const std::vector<TSettingChange>& changes, bool& askAgain);

} // namespace r52
