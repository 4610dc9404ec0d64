/*
 * Measures, wraps and paints a label with a value beside it. valueLines decides the line breaks
 * from the row's width, and both heightForWidth and paintEvent go through it, so the height asked
 * for matches the lines drawn. All measuring uses the same font and the same rounded line height.
 */
#include "ui/stat_row.h"

#include "ui/interface_font.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

StatRow::StatRow(const QString& label, const QString& value, const DynamicColor& valueColor, QWidget* parent)
    : QWidget(parent), label_(label), value_(value), valueColor_(valueColor) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatRow::setValue(const QString& value) {
    if (value == value_) return;
    value_ = value;
    // The size hint and the wrapping depend on the value, so the layout has to ask again before
    // the repaint is right.
    updateGeometry();
    update();
}

QFont StatRow::font() const {
    return interfaceFont(kCalloutPixelSize, QFont::Normal);
}

double StatRow::labelWidth() const {
    return QFontMetricsF(font()).horizontalAdvance(label_);
}

// Rounded up to a whole number, so the casts to int in the size methods lose nothing.
double StatRow::lineHeight() const {
    return std::ceil(QFontMetricsF(font()).height());
}

QStringList StatRow::valueLines(int width) const {
    const QFont f = font();
    // A row 200 wide with a label of 60 leaves 128 for the value. The floor of 1 keeps the room
    // positive in a row narrower than its label, where each word then gets its own line.
    const double available = std::max(1.0, width - labelWidth() - kMinimumGap);
    if (TabularText::width(f, value_) <= available) return {value_};
    // Wraps at spaces; a single word wider than the room keeps its own line.
    QStringList lines;
    QString line;
    for (const QString& word : value_.split(' ', Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + ' ' + word;
        if (!line.isEmpty() && TabularText::width(f, candidate) > available) {
            lines.append(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

int StatRow::heightForWidth(int width) const {
    // A value made only of spaces gives no lines when it is too wide; the row still keeps one for
    // its label.
    const auto lines = std::max<qsizetype>(1, valueLines(width).size());
    return static_cast<int>(lineHeight() * static_cast<double>(lines));
}

QSize StatRow::sizeHint() const {
    const double width = labelWidth() + kMinimumGap + TabularText::width(font(), value_);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(lineHeight())};
}

// Leaves the value out, so a layout may narrow the row below its hint and make the value wrap.
QSize StatRow::minimumSizeHint() const {
    return {static_cast<int>(std::ceil(labelWidth() + kMinimumGap)), static_cast<int>(lineHeight())};
}

void StatRow::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    const QFont f = font();
    const QFontMetricsF metrics(f);
    const double line = lineHeight();
    const QStringList lines = valueLines(width());
    const double valueHeight = line * static_cast<double>(lines.size());
    const double baselineInLine = (line - metrics.height()) / 2 + metrics.ascent();

    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(f);
    painter.setPen(SystemColors::secondaryLabel.resolve(appearance));
    painter.drawText(QPointF(0, (height() - line) / 2 + baselineInLine), label_);

    painter.setPen(valueColor_.resolve(appearance));
    // The value's block is centred as a whole, like the label's single line: in a height of 45
    // with lines of 15, two value lines start at 7.5 and 22.5 and the label at 15.
    double top = (height() - valueHeight) / 2;
    for (const QString& text : lines) {
        const double x = width() - TabularText::width(f, text);
        TabularText::draw(painter, f, QPointF(x, top + baselineInLine), text);
        top += line;
    }
}
