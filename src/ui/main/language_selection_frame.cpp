/*
 * A label and combo box that switch the interface language. FillLanguages must run first: it
 * stores the engine that OnChange needs, and it refills the list without starting a switch. After
 * that, a change of selection asks the engine to switch and retranslates the whole top-level
 * window. The callback then receives the engine. SelectLanguage drives the same path from code.
 */
#include "ui/main/language_selection_frame.h"

#include "i18n/g_language.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace r52 {

TLanguageSelectionComboBoxFra::TLanguageSelectionComboBoxFra(QWidget* parent)
    : QWidget(parent), languageLab_(new QLabel(this)), chooseLanguageCmb_(new QComboBox(this)) {
    setObjectName(QStringLiteral("LanguageSelectionComboBoxFra"));
    languageLab_->setObjectName(QStringLiteral("LanguageLab"));
    chooseLanguageCmb_->setObjectName(QStringLiteral("ChooseLanguageCmb"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(languageLab_);
    layout->addWidget(chooseLanguageCmb_, 1);
    connect(chooseLanguageCmb_, &QComboBox::currentIndexChanged, this,
            &TLanguageSelectionComboBoxFra::OnChange);
}

void TLanguageSelectionComboBoxFra::FillLanguages(TGLanguage& engine) {
    engine_ = &engine;
    // clear, addItems and setCurrentIndex can each emit currentIndexChanged; while filling_ is
    // set, OnChange returns at once, so refilling never switches the language.
    filling_ = true;
    chooseLanguageCmb_->clear();
    chooseLanguageCmb_->addItems(engine.Languages());
    chooseLanguageCmb_->setCurrentIndex(chooseLanguageCmb_->findText(engine.CurrentLanguage()));
    filling_ = false;
}

void TLanguageSelectionComboBoxFra::SelectLanguage(const QString& name) {
    const int index = chooseLanguageCmb_->findText(name);
    // When the list already shows the name, setCurrentIndex would emit nothing, so OnChange is
    // called directly. When the name is missing, findText gives -1; setCurrentIndex(-1) clears the
    // selection, and OnChange then stops at the negative index.
    if (index == chooseLanguageCmb_->currentIndex())
        OnChange(); // the list already shows it; switch anyway
    else
        chooseLanguageCmb_->setCurrentIndex(index);
}

void TLanguageSelectionComboBoxFra::OnChange() {
    if (filling_ || !engine_ || chooseLanguageCmb_->currentIndex() < 0)
        return;
    const QString selected = chooseLanguageCmb_->currentText();
    if (!engine_->SwitchLanguage(selected))
        return; // already the active language
    // window() is the top-level window holding this frame, so the whole form is retranslated, not
    // just the frame.
    QWidget* form = window();
    engine_->ForgetForm(form);
    engine_->TranslateForm(form);
    if (changed_)
        changed_(*engine_);
}

} // namespace r52
