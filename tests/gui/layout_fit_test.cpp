// Every page and dialog at the window's smallest size, in English and German,
// in a light and a dark palette: no shown control sticks out of the control
// holding it or overlaps its neighbour, every text fits its control, and the
// tinted parts keep their text readable. ctest runs this binary once more with
// QT_SCALE_FACTOR=2.
#include "i18n/g_language.h"
#include "main_form_fixture.h"
#include "settings/change_list.h"
#include "settings/memory_tables.h"
#include "sim_process.h"
#include "ui/diagnostics/about_form.h"
#include "ui/diagnostics/dev_console_form.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/main/access_code_form.h"
#include "ui/main/main_form.h"
#include "ui/main/password_dialog.h"
#include "ui/main/restore_backup_form.h"
#include "ui/main/settings_dialog.h"
#include "ui/main/window_placement.h"
#include "ui/main/write_changes_form.h"
#include "ui/reporting/cid_to_uni_form.h"
#include "ui/reporting/frequency_form.h"
#include "ui/reporting/input_edit_form.h"
#include "ui/reporting/network_colour.h"
#include "ui/reporting/wrap_check_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

// ---------------------------------------------------------------- checks

// The text as drawn: mnemonic markers gone, "&&" a plain "&".
QString Shown(QString text) {
    // "&&" is parked as \x01 first, so removing the single mnemonic markers cannot eat it;
    // afterwards it comes back as one "&". For example, "Save && &Quit" becomes "Save \x01 &Quit",
    // then "Save \x01 Quit", then "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// What names a widget in a failure: its name, class and text.
std::string Describe(const QWidget* w) {
    // Only labels, buttons and combo boxes contribute text; any other widget is described by its
    // name, class and geometry alone.
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (const auto* combo = qobject_cast<const QComboBox*>(w))
        text = combo->currentText();
    // The position is in the parent's coordinates, the same frame the fit checks compare against.
    return QStringLiteral("%1 (%2) \"%3\" at %4,%5 %6x%7")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), text)
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height())
        .toStdString();
}

// Parts of compound controls (a combo's line edit, a grid's headers and
// editors, a scroll area's bars) are the control's own business.
bool InsideCompound(const QWidget* w, const QWidget* root) {
    // The walk starts at the parent and stops before `root`. A combo box is therefore still
    // checked itself, and so is root even when root is a compound; only the widgets below either
    // are skipped.
    for (const QWidget* at = w->parentWidget(); at && at != root; at = at->parentWidget())
        if (qobject_cast<const QComboBox*>(at) || qobject_cast<const QAbstractItemView*>(at) ||
            qobject_cast<const QAbstractSpinBox*>(at))
            return true;
    // Reaching `root`, or a widget with no parent, without passing a compound means the widget is
    // checked on its own.
    return false;
}

// A scroll area's content may be larger than its viewport: that is what the
// scroll bars are for. Its bars and viewport are laid out by the area.
bool ScrolledOrFrameOfArea(const QWidget* w) {
    // A widget without a parent has no holder to be measured against, so it counts as exempt.
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return true;
    // Direct children of a scroll area are its bars, viewport and corner, which the area places
    // itself.
    if (qobject_cast<const QAbstractScrollArea*>(parent))
        return true;
    const QWidget* grand = parent->parentWidget();
    const auto* area = qobject_cast<const QAbstractScrollArea*>(grand);
    // Content whose parent is an area's viewport may be larger than the viewport; scrolling shows
    // the rest.
    return area && area->viewport() == parent;
}

// Only these classes get the text, height and overlap checks; plain containers are checked for
// containment alone.
bool IsControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// The widgets under `root` a user sees, in the order found.
QList<QWidget*> ShownWidgets(QWidget* root) {
    // findChildren searches recursively. isVisibleTo(root) keeps widgets hidden only because a
    // page or ancestor is hidden out of the list, and windows such as popups are left out because
    // they have their own geometry.
    QList<QWidget*> shown;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root) && !w->isWindow() && !w->size().isEmpty() &&
            !InsideCompound(w, root))
            shown << w;
    return shown;
}

// Width the text of `w` needs and the width it has, both without the
// control's own frame and indicator; {0, 0} for controls without a one-line text.
std::pair<int, int> TextNeedAndRoom(const QWidget* w) {
    // The widget's own font is used, so a control with a bold or resized font is measured as it
    // draws.
    const QFontMetrics metrics = w->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        // Wrapped, empty and rich-text labels have no one-line width; wrapped ones are covered by
        // the height-for-width check instead.
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            Qt::mightBeRichText(label->text()))
            return {};
        // The frame is already outside contentsRect. The margin applies on both sides, and a
        // negative indent (the automatic one) counts as 0. For example, a contents width of 100
        // with margin 2 and indent -1 gives a room of 96.
        const int room =
            label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        return {metrics.horizontalAdvance(Shown(label->text())), room};
    }
    // This test comes before the plain check box case, so a matching widget never reaches the
    // one-line width test.
    if (qobject_cast<const TWrapCheckBox*>(w))
        return {}; // wraps: its height is checked
    if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
        // The option is filled from the widget so the style returns the text area to the right of
        // the indicator, for this widget's state and font.
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        const QRect room =
            check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        return {metrics.horizontalAdvance(Shown(check->text())), room.width()};
    }
    if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        const QRect room =
            radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        return {metrics.horizontalAdvance(Shown(radio->text())), room.width()};
    }
    // The push button's room is its contents rect less one PM_ButtonMargin. For example, contents
    // 80 wide with a margin of 6 leaves 74.
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        return {metrics.horizontalAdvance(Shown(button->text())), contents.width() - margin};
    }
    // The edit field excludes the drop-down arrow. Only the current text is measured; the other
    // items are not.
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        return {metrics.horizontalAdvance(combo->currentText()), field.width()};
    }
    // Any other class returns {0, 0}, which passes the need <= room test by construction.
    return {};
}

// Every text of a grid's cells and captions within its column.
void ExpectCellsWhole(const QTableView* grid) {
    // The model's columns and rows are read directly, so every row is measured, including those
    // scrolled out of sight.
    const QAbstractItemModel* model = grid->model();
    const QFontMetrics metrics = grid->fontMetrics();
    // Cell padding is a focus-frame margin plus one pixel on each side; with a margin of 2 that is
    // 2 * (2 + 1) = 6.
    const int padding =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const QFontMetrics captions = grid->horizontalHeader()->fontMetrics();
    for (int column = 0; column < model->columnCount(); ++column) {
        // Hidden columns have width 0 and would always fail, so they are skipped.
        if (grid->isColumnHidden(column))
            continue;
        const int room = grid->columnWidth(column);
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        // Captions are measured with the header's own font and allowed a slack of 2 pixels.
        EXPECT_LE(captions.horizontalAdvance(caption) + 2, room)
            << "caption cut: " << caption.toStdString();
        for (int row = 0; row < model->rowCount(); ++row) {
            // data() with no role reads the display text, converted to a string for measuring.
            const QString text = model->index(row, column).data().toString();
            EXPECT_LE(metrics.horizontalAdvance(text) + padding, room)
                << "cell cut: " << text.toStdString();
        }
    }
}

// Every shown control of `root` inside the control holding it, apart from its
// shown neighbours, with room for its text. Returns how many it looked at.
int ExpectEverythingFits(QWidget* root) {
    // Layout requests queued by resizes, page switches or translation are handled first, so the
    // geometries read below are settled.
    QApplication::processEvents();
    int checked = 0;
    const QList<QWidget*> shown = ShownWidgets(root);
    for (QWidget* w : shown) {
        SCOPED_TRACE(Describe(w));
        QWidget* parent = w->parentWidget();
        // geometry() is relative to the parent, so containment means fitting the rectangle
        // spanning (0,0) and the parent's size.
        if (!ScrolledOrFrameOfArea(w)) {
            EXPECT_TRUE(QRect(QPoint(0, 0), parent->size()).contains(w->geometry()))
                << "sticks out of " << Describe(parent);
        }
        // Non-controls, such as frames and panels, only have to stay inside their holder.
        if (!IsControl(w))
            continue;
        ++checked;
        if (const auto* grid = qobject_cast<const QTableView*>(w))
            ExpectCellsWhole(grid);
        // Controls with no one-line text return {0, 0} and pass here.
        const auto [need, room] = TextNeedAndRoom(w);
        EXPECT_LE(need, room) << "text cut";
        // This covers wrapped labels and wrapping check boxes: the height given must be at least
        // what the width needs.
        if (w->hasHeightForWidth()) {
            EXPECT_GE(w->height(), w->heightForWidth(w->width())) << "lines cut off";
        }
        // Overlap is only checked between sibling controls. Each pair is seen from both sides, so
        // one overlap is reported twice.
        for (const QWidget* other : shown) {
            if (other == w || other->parentWidget() != parent || !IsControl(other) ||
                ScrolledOrFrameOfArea(w))
                continue;
            EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                << "overlaps " << Describe(other);
        }
    }
    // The count lets callers demand a minimum, so a walk that found nothing cannot pass silently.
    return checked;
}

// Contrast of two colours as the web's accessibility guidelines measure it.
double Luminance(const QColor& c) {
    // Each channel is linearised from sRGB. Values at or below 0.03928 are scaled linearly; others
    // follow the 2.4 power curve.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The channel weights sum to 1, so white gives 1.0 and black gives 0.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The ratio is the same whichever colour is the text, and lies between 1 and 21. White on
    // black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// 4.5:1 is the guidelines' minimum for normal-size text.
constexpr double ReadableContrast = 4.5;

// Every text shown on a painted panel of `root` against the panel's colour.
int ExpectTintedPanelsReadable(QWidget* root) {
    int checked = 0;
    for (QWidget* panel : ShownWidgets(root)) {
        // Only panels that fill their own background paint the Window colour behind their
        // children; disabled ones are skipped.
        if (!panel->autoFillBackground() || !panel->isEnabled())
            continue;
        const QColor background = panel->palette().color(QPalette::Window);
        for (QWidget* text : ShownWidgets(panel)) {
            // Push buttons are skipped because they paint their own bevel behind their text rather
            // than showing the panel.
            if (!qobject_cast<QLabel*>(text) && !qobject_cast<QAbstractButton*>(text))
                continue;
            if (!text->isEnabled() || qobject_cast<QPushButton*>(text))
                continue;
            SCOPED_TRACE(Describe(text));
            EXPECT_GE(Contrast(text->palette().color(QPalette::WindowText), background),
                      ReadableContrast)
                << "on " << Describe(panel);
            ++checked;
        }
    }
    return checked;
}

// Every cell of `grid` with a colour of its own against its text colour.
int ExpectGridCellsReadable(const QTableView* grid) {
    // Only cells whose model supplies a background colour are checked; other cells use the grid's
    // palette.
    const QAbstractItemModel* model = grid->model();
    int checked = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QVariant background = index.data(Qt::BackgroundRole);
            if (!background.isValid() || grid->isColumnHidden(column))
                continue;
            const QVariant foreground = index.data(Qt::ForegroundRole);
            // Without a foreground of its own, a cell draws with the palette's Text colour, which
            // in the dark case is the light grey.
            const QColor text = foreground.isValid() ? foreground.value<QBrush>().color()
                                                     : grid->palette().color(QPalette::Text);
            // Disabled grids draw greyed text, so they are left out.
            if (!grid->isEnabled())
                continue;
            SCOPED_TRACE(QStringLiteral("%1 row %2 column %3")
                             .arg(grid->objectName())
                             .arg(row)
                             .arg(column)
                             .toStdString());
            EXPECT_GE(Contrast(text, background.value<QBrush>().color()), ReadableContrast);
            ++checked;
        }
    return checked;
}

// ---------------------------------------------------------------- palettes

QPalette DarkPalette() {
    // Colours set without a group apply to every group; the three Disabled entries afterwards
    // override that group with a mid grey. The text (230) on the window (45) gives a contrast of
    // about 11.
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 32);
    const QColor text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, QColor(75, 75, 78));
    p.setColor(QPalette::Midlight, QColor(60, 60, 63));
    p.setColor(QPalette::Mid, QColor(35, 35, 37));
    p.setColor(QPalette::Dark, QColor(25, 25, 27));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 130, 130));
    return p;
}

// On a white base the tints must stay exactly as they are. On the dark palette they must differ
// from Base and still keep the text readable.
TEST(NetworkColours, KeepTheirLookOnWhiteAndTheirHueOnDark) {
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    EXPECT_EQ(NetworkColour(1, light), QColor(245, 255, 242));
    EXPECT_EQ(NetworkColour(2, light), QColor(254, 254, 233));
    EXPECT_EQ(AttentionColour(light), QColor(255, 236, 160));
    const QPalette dark = DarkPalette();
    const QColor text = dark.color(QPalette::Text);
    for (const QColor& tint :
         {NetworkColour(1, dark), NetworkColour(2, dark), AttentionColour(dark)}) {
        SCOPED_TRACE(tint.name().toStdString());
        EXPECT_NE(tint, dark.color(QPalette::Base)) << "still marks the network";
        EXPECT_GE(Contrast(text, tint), ReadableContrast);
    }
    // The hue survives as a channel ordering: green over red for network 1, red over blue for
    // network 2.
    EXPECT_GT(NetworkColour(1, dark).green(), NetworkColour(1, dark).red()) << "green";
    EXPECT_GT(NetworkColour(2, dark).red(), NetworkColour(2, dark).blue()) << "yellow";
}

// ---------------------------------------------------------------- the walk

struct FitCase {
    // The name handed to the language switch, such as "English" or "Deutsch".
    const char* language;
    bool dark;
};

// This builds test names such as "DeutschDark"; every part is alphanumeric, as gtest requires.
std::string CaseName(const ::testing::TestParamInfo<FitCase>& info) {
    return std::string(info.param.language) + (info.param.dark ? "Dark" : "Light");
}

// Each case builds its own window on a fresh simulator, in temporary program and settings folders.
class LayoutFit : public ::testing::TestWithParam<FitCase> {
protected:
    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    test::SimProcess sim;
    std::unique_ptr<TMainFormFrm> form;
    // Member initialisers run when the fixture is built, before SetUp changes the palette, so
    // these hold the values to restore.
    QString before_ = TGLanguage::Instance().CurrentLanguage();
    QPalette palette_ = QApplication::palette();

    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && settingsDir.isValid());
        ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
        ASSERT_TRUE(test::CopyDefaultSettings(programDir.path()));
        if (GetParam().dark)
            QApplication::setPalette(DarkPalette());
    }

    void TearDown() override {
        // The window goes first, so restoring the language and palette acts on no window of this
        // test.
        form.reset();
        (void)TGLanguage::Instance().SwitchLanguage(before_);
        QApplication::setPalette(palette_);
    }

    // The window on the simulated device, read with the administrator code,
    // in the case's language.
    void StartAndRead() {
        ASSERT_TRUE(sim.Start()) << sim.Error().toStdString();
        // The simulator's port is stored in the settings before the window is built, so the window
        // opens on that port.
        test::StoreMainPort(settingsDir.path(), sim.PortPath());
        TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
        // Every message is answered at once and the code question returns "1234", so no modal
        // dialog blocks the read.
        options.messenger = [](QWidget*, TMessageKind, const QString&, const QString&) {
            return true;
        };
        options.accessCodeAnswer = [](QString& code, bool&) {
            code = QStringLiteral("1234");
            return true;
        };
        form = std::make_unique<TMainFormFrm>(std::move(options));
        form->show();
        // The read is started by clicking the button; it counts as done once the wait window has
        // gone.
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("ReadBtn")), Qt::LeftButton);
        ASSERT_TRUE(test::WaitWindowGone());
        ASSERT_TRUE(form->DataLoaded());
        // The language is switched after the read, so the pages are retranslated with device data
        // in them.
        SwitchLanguage();
    }

    void SwitchLanguage() {
        // The language is only switched when it differs, but the window is always retranslated.
        const QString language = QString::fromLatin1(GetParam().language);
        if (TGLanguage::Instance().CurrentLanguage() != language) {
            ASSERT_TRUE(TGLanguage::Instance().SwitchLanguage(language));
        }
        form->Retranslate();
        QApplication::processEvents(); // the layouts settle
    }

    // The tree selection switches the page; processing events lets the new page lay itself out.
    void SelectPage(const char* key) {
        test::SelectTreeKey(form->findChild<QTreeWidget*>(QStringLiteral("MainTreeView")),
                            QString::fromLatin1(key));
        QApplication::processEvents();
    }

    // With R52_SHOT_DIR set, a picture of `w` there to look at.
    static void Shoot(const QString& what, QWidget* w = nullptr) {
        // Without R52_SHOT_DIR the function does nothing, so the normal runs write no files.
        if (qEnvironmentVariableIsEmpty("R52_SHOT_DIR"))
            return;
        // The scale factor goes into the file name so the x1 and x2 runs do not overwrite each
        // other, e.g. "min_MainTvi_Deutsch_dark_x2.png".
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        const QString name = QStringLiteral("%1_%2_%3_x%4.png")
                                 .arg(what, QLatin1String(GetParam().language),
                                      QLatin1String(GetParam().dark ? "dark" : "light"), scale);
        // Events are processed before grabbing so the picture shows the settled layout; without
        // `w`, the active window is taken.
        QApplication::processEvents();
        (w ? w : QApplication::activeWindow())
            ->grab()
            .save(QDir(qEnvironmentVariable("R52_SHOT_DIR")).filePath(name));
    }

    // Checks `dialog` as it opens, translated as its opener would.
    static void ExpectDialogFits(QDialog& dialog) {
        SCOPED_TRACE(dialog.objectName().toStdString());
        // The dialog is translated the way its opener does it, before being shown, so the German
        // texts are the ones measured.
        TGLanguage::Instance().TranslateForm(&dialog);
        dialog.show();
        QApplication::processEvents();
        Shoot(dialog.objectName(), &dialog);
        // More than zero checked controls proves the dialog was actually walked.
        EXPECT_GT(ExpectEverythingFits(&dialog), 0);
        EXPECT_GT(dialog.width(), 0);
        dialog.hide();
        // ForgetForm pairs with TranslateForm before the stack-held dialog goes out of scope.
        TGLanguage::Instance().ForgetForm(&dialog);
    }
};

TEST_P(LayoutFit, EveryPageAtTheSmallestWindow) {
    StartAndRead();
    // The smallest window is the hardest case; everything must fit even there.
    form->resize(form->minimumSize());
    for (const char* key : {"MainTvi", "ReportingTvi", "SettingsTvi", "FirmwareTvi"}) {
        SCOPED_TRACE(key);
        SelectPage(key);
        Shoot(QStringLiteral("min_%1").arg(QLatin1String(key)), form.get());
        // Each page must yield more than 10 checked controls, so a page that failed to show fails
        // here.
        EXPECT_GT(ExpectEverythingFits(form.get()), 10);
        // The light palette uses the tints that the NetworkColours test pins exactly, so
        // readability is only walked on dark.
        if (GetParam().dark) {
            ExpectTintedPanelsReadable(form.get());
        }
    }
}

TEST_P(LayoutFit, TintedPartsKeepTheirTextReadable) {
    StartAndRead();
    SelectPage("ReportingTvi");
    // The floors of 5 panels and 10 cells prove the tinted parts were actually found.
    EXPECT_GT(ExpectTintedPanelsReadable(form.get()), 5);
    for (const char* grid : {"EventCodeGrd", "InputGrd"})
        EXPECT_GT(ExpectGridCellsReadable(form->findChild<QTableView*>(QLatin1String(grid))), 10);
    SelectPage("MainTvi");
    EXPECT_GT(ExpectTintedPanelsReadable(form.get()), 5);
}

TEST_P(LayoutFit, EveryDialog) {
    StartAndRead();
    // Dialogs that can warn get a messenger that agrees silently.
    const TMessenger quiet = [](QWidget*, TMessageKind, const QString&, const QString&) {
        return true;
    };
    {
        TAccessCodeFrm dialog(form.get());
        ExpectDialogFits(dialog);
    }
    // The password dialog is checked both with and without the field for the old password.
    for (bool askOld : {false, true}) {
        TPasswordDlg dialog(askOld, quiet, form.get());
        ExpectDialogFits(dialog);
    }
    {
        TsettingsFrm dialog(form.get());
        // The port list and callbacks here only fill the dialog; the callbacks do nothing.
        dialog.Prepare(
            form->Port(), {QStringLiteral("/dev/ttyACM0")},
            [](const TSerialTransport&, const QString&) { return true; }, TGLanguage::Instance(),
            [](TGLanguage&) {});
        ExpectDialogFits(dialog);
    }
    // A single sample change, with an old and a new value, fills both the changes list and the
    // backup list.
    const TSettingChange change{QStringLiteral("settings.network1.accountId"), 1,
                                QStringLiteral("accountId"), QStringLiteral("1A2B"),
                                QStringLiteral("1A2C")};
    {
        TWriteChangesFrm dialog(form.get());
        dialog.SetChanges({change});
        ExpectDialogFits(dialog);
    }
    {
        TRestoreBackupFrm dialog(form.get());
        dialog.SetBackups(
            {{QStringLiteral("/tmp/backup.cfg"), QDateTime::currentDateTimeUtc(), true, {change}}});
        ExpectDialogFits(dialog);
    }
    std::array<TCodeEditNetwork, 2> nets;
    nets[0].available = nets[1].available = true;
    // The input editor is checked in both modes, with both networks available and sample codes
    // filled in.
    for (auto mode : {TInputEditFrm::Mode::Event, TInputEditFrm::Mode::Input}) {
        TCodeEditRow row;
        row.eventCode = {QStringLiteral("130"), QStringLiteral("130")};
        row.restoreCode = {QStringLiteral("130"), QStringLiteral("130")};
        TInputEditFrm dialog(mode, QStringLiteral("Input : 1"), nets, row, quiet, form.get());
        ExpectDialogFits(dialog);
    }
    {
        TFrequencyFrm dialog(quiet, form.get());
        ExpectDialogFits(dialog);
    }
    {
        TCIDtoUNIContext context;
        context.table = &form->Tables().CodeTable();
        context.editable = true;
        context.messenger = quiet;
        TCIDtoUNIFrm dialog(std::move(context), form.get());
        ExpectDialogFits(dialog);
    }
    {
        TGAboutFrm dialog(form.get());
        dialog.Prepare();
        ExpectDialogFits(dialog);
    }
    {
        TdevConsoleFrm dialog(form.get());
        ExpectDialogFits(dialog);
    }
}

TEST_P(LayoutFit, TheWaitWindow) {
    StartAndRead();
    // The wait window is checked while it is up; the test then waits for it to close, so the
    // window is free at teardown.
    ShowWaitWindow(*form);
    TGWaitFrm* wait = TGWaitFrm::Current();
    ASSERT_NE(wait, nullptr);
    EXPECT_GT(ExpectEverythingFits(wait), 0);
    ASSERT_TRUE(test::WaitWindowGone());
}

// ---------------------------------------------------------------- growing

// Room beyond the smallest window goes to the grids and the fields.
class LayoutGrowth : public LayoutFit {};

// The window grows by 400 by 300 pixels; each grid or panel must take at least 300 of the 400
// pixels. A grid 500 wide at the minimum size must therefore reach 800.
TEST_P(LayoutGrowth, GridsAndFieldsTakeTheRoomOfALargerWindow) {
    StartAndRead();
    form->resize(form->minimumSize());
    // The page is selected before each measurement, since a widget on a hidden page may not be
    // laid out. A missing widget reads as -1.
    const auto widthOf = [this](const char* key, const char* name) {
        SelectPage(key);
        const auto* w = form->findChild<QWidget*>(QLatin1String(name));
        return w ? w->width() : -1;
    };
    const struct {
        const char* page;
        const char* name;
    } growing[] = {{"ReportingTvi", "EventCodeGrd"},
                   {"ReportingTvi", "InputGrd"},
                   {"MainTvi", "NoLangReportingSettingsPnl"}};
    std::vector<int> small;
    for (const auto& g : growing)
        small.push_back(widthOf(g.page, g.name));
    form->resize(form->minimumSize() + QSize(400, 300));
    for (std::size_t i = 0; i < std::size(growing); ++i) {
        SCOPED_TRACE(growing[i].name);
        EXPECT_GE(widthOf(growing[i].page, growing[i].name), small[i] + 300);
    }
    for (const char* key : {"MainTvi", "ReportingTvi", "SettingsTvi", "FirmwareTvi"}) {
        SCOPED_TRACE(key);
        SelectPage(key);
        Shoot(QStringLiteral("large_%1").arg(QLatin1String(key)), form.get());
        ExpectEverythingFits(form.get());
    }
    // And back: a window made small again shows everything at the small size.
    form->resize(form->minimumSize());
    QApplication::processEvents();
    // Shrinking back must restore the exact widths, so growth leaves nothing stretched.
    for (std::size_t i = 0; i < std::size(growing); ++i) {
        SCOPED_TRACE(growing[i].name);
        EXPECT_EQ(widthOf(growing[i].page, growing[i].name), small[i]);
    }
    SelectPage("ReportingTvi");
    ExpectEverythingFits(form.get());
}

// Four cases: both languages, each in a light and a dark palette.
INSTANTIATE_TEST_SUITE_P(Languages, LayoutFit,
                         ::testing::Values(FitCase{"English", false}, FitCase{"Deutsch", false},
                                           FitCase{"English", true}, FitCase{"Deutsch", true}),
                         CaseName);
// The palette does not change sizes.
INSTANTIATE_TEST_SUITE_P(Languages, LayoutGrowth,
                         ::testing::Values(FitCase{"English", false}, FitCase{"Deutsch", false}),
                         CaseName);

} // namespace
} // namespace r52
