#pragma once

#include "ui/dynamic_color.h"

#include <QAbstractButton>
#include <QString>

// The panel's filled button: a capsule of the fill colour across the whole width, at least 28
// high, with the symbol and title side by side in black at 85 %; pressed, a 12 % black veil;
// disabled, half opacity.
class PanelProminentButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double kMinimumHeight = 28;
    static constexpr double kHorizontalPadding = 14;
    static constexpr double kTextPixelSize = 12;  // callout
    static constexpr double kSymbolGap = 5;
    static constexpr double kForegroundOpacity = 0.85;
    static constexpr double kPressedVeilOpacity = 0.12;
    static constexpr double kDisabledOpacity = 0.5;

    PanelProminentButton(const QString& title, const QString& symbol, DynamicColor fill, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    // The drawn opacity: 1, or 0.5 while disabled.
    double drawnOpacity() const { return isEnabled() ? 1.0 : kDisabledOpacity; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QString symbol_;
    DynamicColor fill_;
};
