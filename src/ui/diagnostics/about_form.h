#pragma once

#include <QDialog>

class QLabel;

namespace r52 {

inline constexpr const char* ProgramVersionText = "2.3.1";
inline constexpr const char* ReleaseDateText = "2016.10.19";

// Program version, release date and branding.
class TGAboutFrm : public QDialog {
    Q_OBJECT
public:
    explicit TGAboutFrm(QWidget* parent = nullptr);

    // Fills the texts from the translation engine and picks the branding.
    void Prepare();

private:
    QLabel* programVersionLab_;
    QLabel* updatedLab_;
    QLabel* mainFormLbl_;
    QLabel* image1_;
    QLabel* image2_;
    QLabel* image4_;
    QLabel* label3_;
};

// Shows the about window modally over `parent`.
void ShowAbout(QWidget* parent);

} // namespace r52
