#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;

namespace r52 {

class TGLanguage;

// Picks the interface language; the switch takes effect at once.
class TLanguageSelectionComboBoxFra : public QWidget {
    Q_OBJECT
public:
    using ChangedCallback = std::function<void(TGLanguage&)>;

    explicit TLanguageSelectionComboBoxFra(QWidget* parent = nullptr);

    // Fills the list in file order and selects the active language.
    void FillLanguages(TGLanguage& engine);
    void SetLanguageChanged(ChangedCallback callback) { changed_ = std::move(callback); }
    // Selects `name` and switches to it (used to switch back on cancel).
    void SelectLanguage(const QString& name);

private:
    void OnChange();

    QLabel* languageLab_;
    QComboBox* chooseLanguageCmb_;
    TGLanguage* engine_ = nullptr;
    bool filling_ = false;
    ChangedCallback changed_;
};

} // namespace r52
