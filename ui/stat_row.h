#pragma once

#include "ui/dynamic_color.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

// A label and its value on one row, as the tabs' cards show their figures: the label on the left
// in the secondary colour, the value on the right in its own colour with digits of equal width.
// A long value wraps onto lines aligned to the right edge; the label keeps its place and at
// least 12 separate the two. Both texts are shown as given (no string-table look-up).
class StatRow : public QWidget {
    Q_OBJECT

public:
    StatRow(const QString& label, const QString& value, const DynamicColor& valueColor,
            QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString label() const { return label_; }
    QString value() const { return value_; }

    // The value's lines for a row `width` wide.
    QStringList valueLines(int width) const;

    static constexpr double kMinimumGap = 12;
    static constexpr double kCalloutPixelSize = 12;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    double labelWidth() const;
    double lineHeight() const;

    QString label_;
    QString value_;
    DynamicColor valueColor_;
};
