#pragma once

#include <QPointer>
#include <QWidget>

// The tabs' card look around a content widget: a rounded fill behind it, a 1-pixel border over
// it that fades from the top colour to the bottom colour, and a soft shadow 1 below it.
class CardBackground : public QWidget {
    Q_OBJECT

public:
    // Takes `content` into the card, filling it. A card without content (a subclass that paints
    // its content itself) has no layout, so its own size hints count.
    CardBackground(QWidget* content, double cornerRadius, QWidget* parent = nullptr);

    double cornerRadius() const { return cornerRadius_; }
    QWidget* content() const { return content_; }

    static constexpr double kBorderWidth = 1;
    static constexpr double kShadowBlur = 3;
    static constexpr double kShadowOffsetY = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The shadow's colour for the card's appearance.
    void updateColors();

    double cornerRadius_;
    QPointer<QWidget> content_;
    QWidget* border_ = nullptr;
};
