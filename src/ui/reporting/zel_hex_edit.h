#pragma once

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <optional>

namespace r52 {

// The tool's numeric edit: a 32-bit value shown in decimal, hexadecimal or
// octal, only digits of that radix accepted, kept within [MinValue, MaxValue].
// A value outside the range raises OnValueNotValid before it is clamped, so a
// handler sees the value and the text as they were entered.
class TZelHexEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool HexMode READ HexMode WRITE SetHexMode)
    Q_PROPERTY(bool OctMode READ OctMode WRITE SetOctMode)
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
public:
    explicit TZelHexEdit(QWidget* parent = nullptr);

    [[nodiscard]] bool HexMode() const { return hexMode_; }
    [[nodiscard]] bool OctMode() const { return octMode_; }
    [[nodiscard]] int Value() const { return value_; }
    [[nodiscard]] int MinValue() const { return minValue_; }
    [[nodiscard]] int MaxValue() const { return maxValue_; }

    void SetHexMode(bool on);
    void SetOctMode(bool on);
    void SetValue(int value);
    void SetMinValue(int value);
    void SetMaxValue(int value);
    // What the value means; the tooltip is this text and the allowed range,
    // kept up to date as range and radix change. Empty: the tooltip is left alone.
    void SetHint(const QString& hint);
    [[nodiscard]] QString Hint() const { return hint_; }

    // The text form of `value` in a radix: hexadecimal uppercase without
    // leading zeros (a negative value as its eight-digit two's complement),
    // octal without leading zeros, decimal as usual.
    [[nodiscard]] static QString Format(int value, bool hex, bool oct);
    // Reads `text` in a radix; none when it is not a number of that radix
    // that fits 32 bits. The empty text reads as 0.
    [[nodiscard]] static std::optional<int> Parse(const QString& text, bool hex, bool oct);

signals:
    // Raised with the control when a value outside the range is set.
    void OnValueNotValid(r52::TZelHexEdit* sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTextChanged(const QString& text);
    void Rewrite();
    void ShowHint();

    bool hexMode_ = false;
    bool octMode_ = false;
    int value_ = 0;
    int minValue_ = INT32_MIN;
    int maxValue_ = INT32_MAX;
    QString hint_;
};

} // namespace r52
