/*
 * Builds the about dialog. The constructor makes centered labels and logo texts and stacks them,
 * with an OK button, in a fixed-size vertical layout. Prepare fills the translated title, version
 * and date and picks which logos show. Until Prepare runs the text labels are empty, which is why
 * ShowAbout calls it before exec().
 */
#include "ui/diagnostics/about_form.h"

#include "i18n/g_language.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace r52 {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A drawn stand-in for the product logo.
QLabel* MakeLogo(QWidget* parent, const char* name, const QString& text) {
    QLabel* logo = MakeLabel(parent, name);
    logo->setText(text);
    // The logo text is styled large, bold and green.
    logo->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold; color: #2a6f3f;"));
    return logo;
}

} // namespace

TGAboutFrm::TGAboutFrm(QWidget* parent)
    : QDialog(parent), programVersionLab_(MakeLabel(this, "ProgramVersionLab")),
      updatedLab_(MakeLabel(this, "UpdatedLab")), mainFormLbl_(MakeLabel(this, "MainFormLbl")),
      image1_(MakeLogo(this, "Image1", QStringLiteral("R52"))),
      image2_(MakeLogo(this, "Image2", QStringLiteral("R52 G"))),
      image4_(MakeLogo(this, "Image4", QStringLiteral("G"))), label3_(MakeLabel(this, "Label3")) {
    setObjectName(QStringLiteral("GAboutFrm"));
    label3_->setCursor(Qt::PointingHandCursor);
    label3_->setText(QStringLiteral("r52config.example"));
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    close->setObjectName(QStringLiteral("NoLangCloseBtn"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    // Top to bottom: image1, image4, image2, title, version, date, label3. Widgets that Prepare
    // hides take no space.
    for (QWidget* w : {static_cast<QWidget*>(image1_), static_cast<QWidget*>(image4_),
                       static_cast<QWidget*>(image2_), static_cast<QWidget*>(mainFormLbl_),
                       static_cast<QWidget*>(programVersionLab_),
                       static_cast<QWidget*>(updatedLab_), static_cast<QWidget*>(label3_)})
        layout->addWidget(w);
    layout->addWidget(close, 0, Qt::AlignCenter);
    // Fixed size: the dialog cannot be resized.
    setFixedSize(360, 300);
}

void TGAboutFrm::Prepare() {
    TGLanguage& lang = TGLanguage::Instance();
    setWindowTitle(lang.Translate(QStringLiteral("About")));
    programVersionLab_->setText(lang.Translate(QStringLiteral("ProgramVersion")) + ": " +
                                ProgramVersionText);
    updatedLab_->setText(lang.Translate(QStringLiteral("UpdateDate")) + ": " + ReleaseDateText);
    const QString title = lang.Translate(QStringLiteral("MainForm"));
    mainFormLbl_->setText(title);
    // Example: a translated title beginning with 'G' shows image4, image2 and label3 and hides
    // image1. Any other title shows only image1 of the three logos and hides label3.
    const bool alternative = title.startsWith('G');
    image4_->setVisible(alternative);
    label3_->setVisible(alternative);
    image2_->setVisible(alternative);
    image1_->setVisible(!alternative);
}

// A stack object: exec() blocks until OK or close, and the dialog is destroyed on return.
void ShowAbout(QWidget* parent) {
    TGAboutFrm about(parent);
    about.Prepare();
    about.exec();
}

} // namespace r52
