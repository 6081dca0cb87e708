#include "ui/reporting/zel_hex_edit.h"

#include "ui/widget_names.h"

#include <QKeyEvent>
#include <QValidator>

namespace r52 {
namespace {

bool IsDigitOf(QChar c, bool hex, bool oct) {
    if (oct)
        return c >= u'0' && c <= u'7';
    if (hex)
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    return c >= u'0' && c <= u'9';
}

// Pasted or dropped text must consist of the radix's digits; anything else
// is refused whole, so a paste never turns the value into something the
// user did not write. Lowercase hex digits are taken as uppercase.
class TRadixValidator : public QValidator {
public:
    explicit TRadixValidator(const TZelHexEdit* edit)
        : QValidator(const_cast<TZelHexEdit*>(edit)), edit_(edit) {}

    State validate(QString& input, int&) const override {
        if (edit_->HexMode())
            input = input.toUpper();
        const bool dec = !edit_->HexMode() && !edit_->OctMode();
        for (qsizetype i = 0; i < input.size(); ++i)
            if (!IsDigitOf(input[i], edit_->HexMode(), edit_->OctMode()) &&
                !(dec && i == 0 && input[i] == u'-')) // a negative value set by program
                return Invalid;
        return Acceptable;
    }

private:
    const TZelHexEdit* edit_;
};

} // namespace

TZelHexEdit::TZelHexEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new TRadixValidator(this));
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textChanged, this, &TZelHexEdit::OnTextChanged);
}

QString TZelHexEdit::Format(int value, bool hex, bool oct) {
    if (hex)
        return QString::number(static_cast<quint32>(value), 16).toUpper();
    if (oct)
        return QString::number(value < 0 ? 0 : value, 8);
    return QString::number(value);
}

std::optional<int> TZelHexEdit::Parse(const QString& text, bool hex, bool oct) {
    if (text.isEmpty())
        return 0;
    bool ok = false;
    if (hex) {
        // Up to eight digits; FFFFFFFF is -1, as the value is shown.
        if (text.size() > 8)
            return std::nullopt;
        for (const QChar c : text)
            if (!IsDigitOf(c.toUpper(), true, false))
                return std::nullopt;
        const quint32 v = text.toUInt(&ok, 16);
        return ok ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
    }
    if (oct) {
        // Octal digits only: a text with 8, 9 or anything else is no octal
        // number (as a non-number in the other radices), never a digit sum.
        qint64 v = 0;
        for (const QChar c : text) {
            if (!IsDigitOf(c, false, true))
                return std::nullopt;
            v = v * 8 + (c.unicode() - u'0');
            if (v > INT32_MAX)
                return std::nullopt;
        }
        return static_cast<int>(v);
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isDigit() && !(i == 0 && text[i] == u'-' && text.size() > 1))
            return std::nullopt;
    const int v = text.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

void TZelHexEdit::SetHexMode(bool on) {
    hexMode_ = on;
    if (on)
        octMode_ = false;
    Rewrite();
}

void TZelHexEdit::SetOctMode(bool on) {
    octMode_ = on;
    if (on)
        hexMode_ = false;
    Rewrite();
}

void TZelHexEdit::SetValue(int value) {
    value_ = value;
    if (value < minValue_) {
        emit OnValueNotValid(this);
        value_ = minValue_;
    } else if (value > maxValue_) {
        emit OnValueNotValid(this);
        value_ = maxValue_;
    }
    Rewrite();
}

// The bounds never cross: with the minimum above the maximum every value
// would be clamped back and forth without end.
void TZelHexEdit::SetMinValue(int value) {
    minValue_ = value;
    maxValue_ = qMax(maxValue_, value);
    SetValue(value_);
}

void TZelHexEdit::SetMaxValue(int value) {
    maxValue_ = value;
    minValue_ = qMin(minValue_, value);
    SetValue(value_);
}

void TZelHexEdit::Rewrite() {
    const QString shown = Format(value_, hexMode_, octMode_);
    if (text() != shown)
        setText(shown); // runs the text-change rule once more, with the same value
    ShowHint();
}

void TZelHexEdit::SetHint(const QString& hint) {
    hint_ = hint;
    ShowHint();
}

void TZelHexEdit::ShowHint() {
    if (hint_.isEmpty())
        return;
    const char* radix = hexMode_ ? "hexadecimal" : (octMode_ ? "octal" : "decimal");
    const QString range =
        T(QStringLiteral("HintRange"),
          {Format(minValue_, hexMode_, octMode_), Format(maxValue_, hexMode_, octMode_), T(radix)});
    const QString tip = hint_ + u'\n' + range;
    if (toolTip() != tip)
        setToolTip(tip);
}

void TZelHexEdit::OnTextChanged(const QString& text) {
    SetValue(Parse(text, hexMode_, octMode_).value_or(0));
}

void TZelHexEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Shortcuts (copy, paste, undo, ...) and keys without a character are the
    // edit's own; the filter is for typed characters.
    if (typed.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar c = typed[0];
    if (c.unicode() < 20) { // backspace and the other low control characters
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (c >= u'a' && c <= u'z')
        c = c.toUpper();
    if (!IsDigitOf(c, hexMode_, octMode_)) {
        event->accept(); // discarded
        return;
    }
    if (c != typed[0]) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), QString(c),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QLineEdit::keyPressEvent(&upper);
        event->setAccepted(upper.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace r52
