/*
 * Puts a validator on each line editor of the code table grid, choosing the mask by column and by
 * the model's radix at the moment the editor opens.
 */
#include "ui/reporting/code_table_delegate.h"

#include "settings/memory_tables.h"
#include "ui/reporting/code_table_grid_model.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace r52 {

namespace {

// Upper-cases what is typed before the mask judges it.
class TUpperCaseValidator : public QRegularExpressionValidator {
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString& input, int& pos) const override {
        // Upper-casing first means hex letters typed in lower case go into the cell as capitals.
        input = input.toUpper();
        return QRegularExpressionValidator::validate(input, pos);
    }
};

} // namespace

const char* const TCodeTableDelegate::HexMask = "[0-9a-fA-F]{0,2}";
// Accepts 0 to 255 or nothing; typing 256 fails at its last digit.
const char* const TCodeTableDelegate::DecimalMask = "([01]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])?";
const char* const TCodeTableDelegate::CidMask = "[\\x20-\\x7E]{0,9}";

TCodeTableDelegate::TCodeTableDelegate(const TCodeTableGridModel& grid, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid) {}

QWidget* TCodeTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Editors that are not line edits come back without a mask.
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return editor;
    if (index.column() == code_col::CID) {
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString::fromLatin1(CidMask)), edit));
    } else {
        // The radix is read when the editor is made, so toggling hex during an edit does not
        // change the open editor's mask.
        const char* mask = grid_.Hex() ? HexMask : DecimalMask;
        edit->setValidator(
            new TUpperCaseValidator(QRegularExpression(QString::fromLatin1(mask)), edit));
    }
    return edit;
}

} // namespace r52
