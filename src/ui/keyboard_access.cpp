#include "ui/keyboard_access.h"

#include "i18n/g_language.h"
#include "ui/reading_order.h"
#include "ui/reporting/zel_hex_edit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTextEdit>
#include <functional>

namespace r52 {

namespace {

// Set on controls whose accessible name came from here, so a language switch renews it.
constexpr char AutoNameProperty[] = "r52AutoAccessibleName";

using TCaptions = QHash<QWidget*, QLabel*>; // control -> its caption

QString KeyOf(const QString& name) {
    return name.left(qMax<qsizetype>(0, name.size() - 3));
}

// Part of `form` itself, not of a dialog or window inside it.
bool OwnedBy(const QWidget* w, const QWidget* form) {
    const QWidget* p = w;
    for (; p && p != form; p = p->parentWidget())
        if (p->isWindow())
            return false;
    return p == form;
}

bool TakesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

// A control that shows a value and has no caption of its own.
bool IsInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSlider*>(w);
}

bool IsCaptionCandidate(const QLabel* label) {
    const QString name = label->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("NoLang")) &&
           !name.startsWith(QLatin1String("qt_")) && !label->text().isEmpty();
}

// An input beside `label` under the same parent with the same key.
QWidget* SameKeyInput(const QLabel* label) {
    const QString key = KeyOf(label->objectName());
    if (key.isEmpty() || !label->parentWidget())
        return nullptr;
    const auto inputs =
        label->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : inputs)
        if (IsInput(w) && KeyOf(w->objectName()).compare(key, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// The layout that holds `w` as an item, searched from `layout` down.
QLayout* HolderOf(QLayout* layout, const QWidget* w) {
    if (layout->indexOf(w) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* sub = layout->itemAt(i)->layout())
            if (QLayout* found = HolderOf(sub, w))
                return found;
    return nullptr;
}

// The item after `label` in its row: the next cell of a grid row, the
// field of a form row, the next item of a horizontal box.
QLayoutItem* NextInRow(QLayout* holder, const QLabel* label) {
    const QList<QLayoutItem*> items = ItemsInReadingOrder(holder);
    const int at = holder->indexOf(label);
    const qsizetype pos = items.indexOf(holder->itemAt(at));
    if (pos < 0 || pos + 1 >= items.size())
        return nullptr;
    QLayoutItem* next = items[pos + 1];
    const int nextIndex = holder->indexOf(next);
    if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row = 0, column = 0, span = 0, nextRow = 0;
        grid->getItemPosition(at, &row, &column, &span, &span);
        grid->getItemPosition(nextIndex, &nextRow, &column, &span, &span);
        return nextRow == row ? next : nullptr;
    }
    if (auto* form = qobject_cast<QFormLayout*>(holder)) {
        int row = 0, nextRow = 0;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getItemPosition(at, &row, &role);
        form->getItemPosition(nextIndex, &nextRow, &role);
        return nextRow == row ? next : nullptr;
    }
    const auto* box = qobject_cast<QBoxLayout*>(holder);
    const bool across = box && (box->direction() == QBoxLayout::LeftToRight ||
                                box->direction() == QBoxLayout::RightToLeft);
    return across ? next : nullptr;
}

QWidget* InputNextTo(const QLabel* label) {
    QWidget* parent = label->parentWidget();
    QLayout* holder = parent && parent->layout() ? HolderOf(parent->layout(), label) : nullptr;
    QLayoutItem* next = holder ? NextInRow(holder, label) : nullptr;
    if (!next || (next->widget() && !IsInput(next->widget()) && IsSingleControl(next->widget())))
        return nullptr;
    return FirstControlOf(next, [](const QWidget* w) { return IsInput(w); });
}

// Every caption of `form` with its control; labels without a buddy get one.
TCaptions LinkCaptions(QWidget* form) {
    TCaptions captions;
    QList<QLabel*> open;
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (!OwnedBy(label, form))
            continue;
        if (label->buddy())
            captions.insert(label->buddy(), label);
        else if (IsCaptionCandidate(label))
            open << label;
    }
    for (QLabel* label : open) {
        QWidget* input = SameKeyInput(label);
        if (!input)
            input = InputNextTo(label);
        if (!input || captions.contains(input))
            continue;
        label->setBuddy(input);
        captions.insert(input, label);
    }
    return captions;
}

// ---------------------------------------------------------------- mnemonics

// The page of a page control that holds `w`; nullptr outside the pages.
QWidget* PageOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p->parentWidget() && qobject_cast<QStackedWidget*>(p->parentWidget()))
            return p;
    return nullptr;
}

// A letter or digit every keyboard has a key for.
bool IsKeyLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The letters `text` could take as mnemonic, lower case: first letters of
// words first, then the others, each once.
QList<QChar> Candidates(const QString& text) {
    QList<QChar> letters;
    for (int pass = 0; pass < 2; ++pass)
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
            const QChar c = text[i].toLower();
            if (IsKeyLetter(c) && (pass == 1 || wordStart) && !letters.contains(c))
                letters << c;
        }
    return letters;
}

// `text` (escaped) with the mnemonic mark before `letter`, at the start of a
// word where it begins one; `letter` null: no mark.
QString Marked(const QString& text, QChar letter) {
    qsizetype at = -1;
    for (int pass = 0; pass < 2 && at < 0 && !letter.isNull(); ++pass)
        for (qsizetype i = 0; i < text.size() && at < 0; ++i) {
            const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
            if (text[i].toLower() == letter && (pass == 1 || wordStart))
                at = i;
        }
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == at)
            out += u'&';
        out += text[i];
        if (text[i] == u'&')
            out += u'&';
    }
    return out;
}

// Gives `labels` (one page) letters of their own texts, none twice and none
// in `taken`: as many labels as the letters can serve (augmenting paths),
// earlier labels keeping first letters of words where the others allow.
void AssignScope(const QList<QLabel*>& labels, QSet<QChar>& taken) {
    QList<QList<QChar>> options;
    for (QLabel* label : labels) {
        QList<QChar> letters = Candidates(label->text());
        letters.removeIf([&](QChar c) { return taken.contains(c); });
        options << letters;
    }
    QHash<QChar, qsizetype> owner;
    std::function<bool(qsizetype, QSet<QChar>&)> place = [&](qsizetype i, QSet<QChar>& seen) {
        for (QChar c : options[i]) {
            if (seen.contains(c))
                continue;
            seen.insert(c);
            if (!owner.contains(c) || place(owner.value(c), seen)) {
                owner.insert(c, i);
                return true;
            }
        }
        return false;
    };
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QSet<QChar> seen;
        (void)place(i, seen);
    }
    QList<QChar> chosen(labels.size());
    for (auto it = owner.cbegin(); it != owner.cend(); ++it) {
        chosen[it.value()] = it.key();
        taken.insert(it.key());
    }
    for (qsizetype i = 0; i < labels.size(); ++i)
        labels[i]->setText(Marked(labels[i]->text(), chosen[i]));
}

// `labels` with the captions that repeat an earlier one's text (network 2's
// column) moved to the end: when letters run out, those go without, and
// Tab from their twin reaches them.
QList<QLabel*> RepeatsLast(const QList<QLabel*>& labels) {
    QList<QLabel*> first;
    QList<QLabel*> repeats;
    QSet<QString> texts;
    for (QLabel* label : labels) {
        const QString text = label->text().toLower();
        (texts.contains(text) ? repeats : first) << label;
        texts.insert(text);
    }
    return first + repeats;
}

void AssignMnemonics(const QList<QWidget*>& order, const TCaptions& captions) {
    QSet<QChar> shared;
    QHash<QWidget*, QSet<QChar>> pages;
    QList<QLabel*> outside; // their letters hold on every page
    QHash<QWidget*, QList<QLabel*>> onPages;
    QList<QWidget*> pageOrder;
    for (QWidget* control : order) {
        QLabel* label = captions.value(control);
        if (!label || !TakesTab(control))
            continue;
        const QChar existing = MnemonicOf(label->text());
        QWidget* page = PageOf(label);
        if (!existing.isNull())
            (page ? pages[page] : shared).insert(existing);
        else if (!page)
            outside << label;
        else {
            if (!onPages.contains(page))
                pageOrder << page;
            onPages[page] << label;
        }
    }
    AssignScope(RepeatsLast(outside), shared);
    for (QWidget* page : pageOrder) {
        QSet<QChar>& taken = pages[page];
        taken.unite(shared);
        AssignScope(RepeatsLast(onPages.value(page)), taken);
    }
}

// ---------------------------------------------------------------- tooltips, names

void ApplyToolTips(QWidget* form, const TCaptions& captions) {
    TGLanguage& lang = TGLanguage::Instance();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!OwnedBy(w, form))
            continue;
        const QString key = ToolTipKey(w->objectName(), lang);
        if (key.isEmpty())
            continue;
        if (auto* hex = qobject_cast<TZelHexEdit*>(w))
            hex->SetHint(lang.Translate(key));
        else
            w->setToolTip(lang.Translate(key));
    }
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        if (it.value()->toolTip().isEmpty() && OwnedBy(it.value(), form))
            it.value()->setToolTip(it.key()->toolTip());
}

QStringList ContextOf(const QWidget* w) {
    QStringList context;
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        const QString key = p->property(AccessibleContextProperty).toString();
        if (!key.isEmpty())
            context.prepend(TGLanguage::Instance().Translate(key));
    }
    return context;
}

// What the control is called without its context: its caption, else its key.
QString OwnName(const QWidget* w, const TCaptions& captions) {
    if (const QLabel* label = captions.value(const_cast<QWidget*>(w)))
        return WithoutMnemonic(label->text()).simplified();
    TGLanguage& lang = TGLanguage::Instance();
    const QString key = KeyOf(w->objectName());
    if (!key.isEmpty() && lang.Contains(key))
        return lang.Translate(key);
    return w->toolTip().section(u'\n', 0, 0);
}

void NameControls(QWidget* form, const TCaptions& captions) {
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!OwnedBy(w, form) || !IsInput(w))
            continue;
        if (!w->accessibleName().isEmpty() && !w->property(AutoNameProperty).toBool())
            continue; // named by code
        const QString own = OwnName(w, captions);
        if (own.isEmpty())
            continue;
        w->setAccessibleName((ContextOf(w) << own).join(QStringLiteral(", ")));
        w->setProperty(AutoNameProperty, true);
        // Grids and lists do not fall back on the tooltip; number edits keep
        // theirs live (the range follows the protocol).
        if (!qobject_cast<TZelHexEdit*>(w))
            w->setAccessibleDescription(w->toolTip());
    }
}

} // namespace

QString WithoutMnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

QChar MnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

QString ToolTipKey(const QString& objectName, const TGLanguage& language) {
    const QString key = KeyOf(objectName);
    QString bare = key;
    bare.remove(QRegularExpression(QStringLiteral("[0-9]")));
    for (const QString& base : {objectName, key, bare})
        if (!base.isEmpty() && language.Contains(base + QStringLiteral("Tip")))
            return base + QStringLiteral("Tip");
    return {};
}

void ApplyKeyboardAccess(QWidget* form) {
    if (!form)
        return;
    const TCaptions captions = LinkCaptions(form);
    ApplyToolTips(form, captions);
    const QList<QWidget*> order = ReadingOrder(form);
    AssignMnemonics(order, captions);
    NameControls(form, captions);
    // Tab leaves a grid (arrows move inside it), or the keyboard could not get past it.
    for (auto* view : form->findChildren<QAbstractItemView*>())
        if (OwnedBy(view, form))
            view->setTabKeyNavigation(false);
    ApplyTabOrder(order);
}

void InstallKeyboardAccess(TGLanguage& language) {
    language.SetFormTranslatedHook([](QObject* form) {
        if (auto* widget = qobject_cast<QWidget*>(form))
            ApplyKeyboardAccess(widget);
    });
}

} // namespace r52
