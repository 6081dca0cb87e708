#pragma once

#include <QCheckBox>

namespace r52 {

// A check box whose caption wraps onto more lines when its column is narrow
// (the network columns of the Reporting page are a code column pair wide).
class TWrapCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TWrapCheckBox(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    [[nodiscard]] int TextLeft() const;
    [[nodiscard]] QRect TextRect(int width) const;
};

} // namespace r52
