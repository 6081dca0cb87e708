/*
 * Tests the form translation engine: a TGLanguage with widget translation installed loads a
 * language file written into a temporary directory and then translates a small window. Each
 * widget's object name, less its type mark such as Btn, Lab or Chk, is used as the key. Tab pages
 * take their key from their own object name, while tree items and model headers take it from
 * KeyRole data. Some parts keep their design text. A form registered by TranslateForm is not
 * translated again until ForgetForm is called, and a dialog can be translated as a form of its
 * own.
 */
#include "i18n/g_language.h"
#include "i18n/language_file.h"
#include "i18n/widget_translation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace r52;

namespace {

// Creates a named child and gives it the design text through setText or setTitle, whichever the
// type has. Types with neither, such as QFrame or QWidget, get no text.
template <typename W> W* Add(QWidget* parent, const char* name, const QString& text = "design") {
    auto* w = new W(parent);
    w->setObjectName(name);
    if constexpr (requires { w->setText(text); })
        w->setText(text);
    else if constexpr (requires { w->setTitle(text); })
        w->setTitle(text);
    return w;
}

// A small main window: every kind of part the engine translates, and parts it leaves alone.
struct Window {
    // The form owns every part built below, so the raw pointers stay valid for as long as the
    // Window lives.
    QWidget form;
    QTabWidget* tabs;
    QWidget* mainPage;
    QTreeWidget* tree;
    QStandardItemModel* table;
    QMenu* fileMenu;
    QAction* exitAction;
    QAction* separator;

    Window() {
        form.setObjectName("MainFormFrm");
        auto* bar = new QMenuBar(&form);
        fileMenu = bar->addMenu("design");
        fileMenu->setObjectName("FileMenuMmi");
        // The separator is named like a menu item but must keep its empty text.
        separator = fileMenu->addSeparator();
        separator->setObjectName("N1Mmi");
        exitAction = fileMenu->addAction("design");
        exitAction->setObjectName("ExitMenuMmi");

        auto* buttons = Add<QFrame>(&form, "ButtonsPnl");
        Add<QPushButton>(buttons, "ReadBtn");
        Add<QToolButton>(buttons, "OpenBtn");
        tabs = Add<QTabWidget>(&form, "MainPageControl");
        // A page is created without a parent because addTab reparents it into the tab widget,
        // where findChild from the form still reaches it.
        mainPage = Add<QWidget>(nullptr, "MainTbs");
        tabs->addTab(mainPage, "design");
        tabs->addTab(Add<QWidget>(nullptr, "ReportingTbs"), "design");
        Add<QLabel>(mainPage, "SNLab");
        Add<QLabel>(mainPage, "NoLangSeparatorLab");
        Add<QLabel>(mainPage, "NewEventBlinkLabel");
        Add<QGroupBox>(mainPage, "mciGrp");
        Add<QGroupBox>(mainPage, "NoTextGrp");
        Add<QGroupBox>(mainPage, "NoLangPasswordsGrp");
        Add<QCheckBox>(mainPage, "network1OnChk");
        Add<QRadioButton>(mainPage, "hexRdb");
        Add<QLineEdit>(mainPage, "CodeEdt");
        Add<QComboBox>(mainPage, "StatusCmb")->addItem("design");
        auto* frame = Add<QFrame>(mainPage, "ConnectionSettingsFra");
        Add<QCheckBox>(frame, "rememberAccessCodeChk");
        auto* dialog = Add<QDialog>(&form, "AccessCodeFrm");
        Add<QPushButton>(dialog, "OKBtn");

        tree = Add<QTreeWidget>(&form, "MainTreeView");
        // Tree items carry their key in KeyRole data. The third item has none and must keep its
        // text.
        for (const char* key : {"MainTvi", "ReportingTvi"}) {
            auto* node = new QTreeWidgetItem(tree, QStringList{"design"});
            node->setData(0, TGLanguage::KeyRole, key);
        }
        new QTreeWidgetItem(tree, QStringList{"no key"});
        table = new QStandardItemModel(0, 2, &form);
        // Only the first header has a key. The second has display text alone and must stay
        // unchanged.
        table->setHeaderData(0, Qt::Horizontal, "RFcode", TGLanguage::KeyRole);
        table->setHeaderData(1, Qt::Horizontal, "unkeyed", Qt::DisplayRole);
    }

    // Reads the "text" or "title" property, whichever exists. The two marker strings tell a
    // missing object apart from one without text when a check fails.
    QString Text(const char* name) const {
        QObject* o = form.findChild<QObject*>(name);
        if (!o)
            return "<missing>";
        for (const char* property : {"text", "title"}) {
            if (o->property(property).isValid())
                return o->property(property).toString();
        }
        return "<no text>";
    }
};

class FormTranslation : public ::testing::Test {
protected:
    // The choice store and the program directory both sit in the temporary directory. The file is
    // written under the default name before LoadLanguageFile is called, which must report Loaded.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        auto store = std::make_shared<SettingsLanguageChoiceStore>(dir_.filePath("user.ini"));
        language_ = std::make_unique<TGLanguage>(store);
        language_->SetProgramDirectory(dir_.path());
        InstallWidgetTranslation(*language_);
        LanguageFile file{{"English", "Deutsch"}, {}};
        // Keys appear without type marks, and "MainForm" serves the window title of MainFormFrm.
        // There is no entry for AccessCode or OK, which the dialog test relies on.
        const std::pair<const char*, std::pair<QString, QString>> texts[] = {
            {"MainForm", {"R52config", "R52config DE"}},
            {"Read", {"Read", "Lesen"}},
            {"Open", {"Open", QStringLiteral("Öffnen")}},
            {"Main", {"Main", "Haupt"}},
            {"Reporting", {"Reporting", "Meldungen"}},
            {"SN", {"Serial No.", "Seriennr."}},
            {"mci", {"MCI", "MCI DE"}},
            {"network1On", {"On", "Ein"}},
            {"hex", {"hex", "hex DE"}},
            {"rememberAccessCode", {"Remember", "Merken"}},
            {"FileMenu", {"File", "Datei"}},
            {"ExitMenu", {"Exit", "Beenden"}},
            {"MainTvi", {"Main", "Haupt"}},
            {"ReportingTvi", {"Reporting", "Meldungen"}},
            {"RFcode", {"RF code", "HF-Code"}},
        };
        for (const auto& [key, t] : texts)
            file.entries.push_back({key, {t.first, t.second}});
        const LanguageFileWrite written = WriteLanguageFile(file);
        ASSERT_TRUE(written.bytes);
        QFile f(dir_.filePath(DefaultLanguageFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*written.bytes);
        f.close();
        ASSERT_EQ(language_->LoadLanguageFile().status, LanguageLoadStatus::Loaded);
    }

    QTemporaryDir dir_;
    std::unique_ptr<TGLanguage> language_;
};

} // namespace

// After loading, the first language, English, is active. Keys are taken from names at every depth,
// including a checkbox inside a frame on a tab page.
TEST_F(FormTranslation, EachKindGetsTheTextOfItsNameLessTheTypeMark) {
    Window w;
    language_->TranslateForm(&w.form);
    EXPECT_EQ(w.form.windowTitle(), "R52config");
    const std::pair<const char*, const char*> expected[] = {
        {"ReadBtn", "Read"},
        {"OpenBtn", "Open"},
        {"SNLab", "Serial No."},
        {"mciGrp", "MCI"},
        {"network1OnChk", "On"},
        {"hexRdb", "hex"},
        {"rememberAccessCodeChk", "Remember"}, // inside a frame on a tab page
        {"FileMenuMmi", "File"},
        {"ExitMenuMmi", "Exit"},
    };
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(w.Text(name), text);
    }
    EXPECT_EQ(w.tabs->tabText(0), "Main");
    EXPECT_EQ(w.tabs->tabText(1), "Reporting");
    EXPECT_EQ(w.tree->topLevelItem(0)->text(0), "Main");
    EXPECT_EQ(w.tree->topLevelItem(1)->text(0), "Reporting");
    EXPECT_EQ(w.table->headerData(0, Qt::Horizontal).toString(), "RF code");
}

// These parts keep "design" and are not turned into the ?key? placeholders that the dialog test
// shows for keys the file lacks. This holds for edits, combo items, the separator, the unkeyed
// tree item and the unkeyed header.
TEST_F(FormTranslation, PartsThatKeepTheirTextsAreLeftAlone) {
    Window w;
    language_->TranslateForm(&w.form);
    const char* untouched[] = {"NoLangSeparatorLab",
                               "NewEventBlinkLabel",
                               "NoTextGrp",
                               "NoLangPasswordsGrp",
                               "CodeEdt",
                               "OKBtn"};
    for (const char* name : untouched) {
        SCOPED_TRACE(name);
        EXPECT_EQ(w.Text(name), "design");
    }
    EXPECT_EQ(w.form.findChild<QComboBox*>("StatusCmb")->itemText(0), "design");
    EXPECT_EQ(w.separator->text(), "");
    EXPECT_EQ(w.tree->topLevelItem(2)->text(0), "no key");
    EXPECT_EQ(w.table->headerData(1, Qt::Horizontal).toString(), "unkeyed");
}

// While the form is registered, a second TranslateForm changes nothing, even after switching to
// Deutsch. Registration is looked up by name regardless of case. After ForgetForm, every kind of
// part takes its Deutsch text.
TEST_F(FormTranslation, SecondTranslationWaitsForForgetForm) {
    Window w;
    language_->TranslateForm(&w.form);
    ASSERT_TRUE(language_->SwitchLanguage("Deutsch"));

    language_->TranslateForm(&w.form); // still registered: nothing changes
    EXPECT_EQ(w.Text("ReadBtn"), "Read");
    EXPECT_TRUE(language_->IsFormRegistered("mainformfrm"));

    language_->ForgetForm(&w.form);
    EXPECT_FALSE(language_->IsFormRegistered("MainFormFrm"));
    language_->TranslateForm(&w.form);
    EXPECT_EQ(w.Text("ReadBtn"), "Lesen");
    EXPECT_EQ(w.Text("OpenBtn"), QStringLiteral("Öffnen"));
    EXPECT_EQ(w.tabs->tabText(0), "Haupt");
    EXPECT_EQ(w.tree->topLevelItem(1)->text(0), "Meldungen");
    EXPECT_EQ(w.table->headerData(0, Qt::Horizontal).toString(), "HF-Code");
    EXPECT_EQ(w.Text("ExitMenuMmi"), "Beenden");
}

// The dialog is translated on its own, with its name AccessCodeFrm giving the key AccessCode.
// Neither AccessCode nor OK is in the file, so both show as the key between question marks.
TEST_F(FormTranslation, DialogIsTranslatedAsAFormOfItsOwn) {
    Window w;
    auto* dialog = w.form.findChild<QDialog*>("AccessCodeFrm");
    language_->TranslateForm(dialog);
    EXPECT_EQ(dialog->windowTitle(), "?AccessCode?");
    EXPECT_EQ(dialog->findChild<QPushButton*>("OKBtn")->text(), "?OK?");
}
