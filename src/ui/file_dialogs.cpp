/*
 * Supplies the real TFileChooser: a modal QFileDialog set up from the spec.
 */
#include "ui/file_dialogs.h"

#include <QFileDialog>

namespace r52 {

TFileChooser DefaultFileChooser() {
    return [](QWidget* parent, const TFileDialogSpec& spec) {
        QFileDialog dialog(parent, spec.caption, QString(), spec.filter);
        dialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving accepts a name that does not exist yet; opening accepts only an existing file.
        dialog.setFileMode(spec.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(spec.defaultSuffix);
        // Cancel and an empty selection both give an empty string.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
}

} // namespace r52
