#include "ui/interface_font.h"

#include "ui/blur_layer.h"
#include "ui/kept_text.h"

#include <QCache>
#include <QFontMetricsF>
#include <QMutex>
#include <QMutexLocker>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

QFont interfaceFont(double pixelSize, QFont::Weight weight) {
    QFont font;
    font.setFamilies({"Inter", "DejaVu Sans"});
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

// Measures of text (an advance, a wrapped height) taken once and kept, keyed by the font, the text
// and what else the measure depends on, the most recent `capacity` of them: a view measures the
// same labels and values at every layout and paint, and shaping them was most of the cost of its
// text. Only fonts sized in pixels are kept (a font sized in points is measured for its device's
// resolution).
class KeptMeasures {
public:
    explicit KeptMeasures(int capacity) : cache_(capacity) {}

    double of(const QFont& font, const QString& text, const QString& also,
              const std::function<double()>& measure) {
        if (font.pixelSize() <= 0) return measure();
        const QString key = font.key() + QChar(u'\x1f') + text + QChar(u'\x1f') + also;
        QMutexLocker lock(&mutex_);
        if (const double* kept = cache_.object(key)) return *kept;
        const double value = measure();
        cache_.insert(key, new double(value));
        return value;
    }

private:
    QMutex mutex_;
    QCache<QString, double> cache_;
};

KeptMeasures& advances() {
    static KeptMeasures kept(1024);
    return kept;
}

}  // namespace

namespace MeasuredText {

double advance(const QFont& font, const QString& text) {
    return advances().of(font, text, {}, [&] { return QFontMetricsF(font).horizontalAdvance(text); });
}

QString elided(const QFont& font, const QString& text, double width) {
    if (advance(font, text) <= width) return text;
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

}  // namespace MeasuredText

namespace TabularText {

namespace {

double digitCell(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    }
    return widest;
}

bool isDigit(QChar c) {
    return c >= '0' && c <= '9';
}

// Splits text into runs: each digit alone, everything between digits as one run (kept whole so
// that kerning and surrogate pairs survive).
template <typename Visit>
void forEachRun(const QString& text, Visit visit) {
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isDigit(text[i])) continue;
        if (i > runStart) visit(text.mid(runStart, i - runStart), false);
        visit(QString(text[i]), true);
        runStart = i + 1;
    }
    if (runStart < text.size()) visit(text.mid(runStart), false);
}

}  // namespace

double width(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(metrics);
    double total = 0;
    forEachRun(text, [&](const QString& run, bool digit) {
        total += digit ? cell : MeasuredText::advance(font, run);
    });
    return total;
}

void draw(QPainter& painter, const QFont& font, const QPointF& origin, const QString& text) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(metrics);
    painter.setFont(font);
    double x = origin.x();
    forEachRun(text, [&](const QString& run, bool digit) {
        // A digit is one character: its advance needs no shaping.
        const double advance = digit ? metrics.horizontalAdvance(run.front()) : MeasuredText::advance(font, run);
        const double offset = digit ? (cell - advance) / 2 : 0;
        KeptText::draw(painter, font, QPointF(x + offset, origin.y()), run);
        x += digit ? cell : advance;
    });
}

}  // namespace TabularText

namespace WrappedText {

namespace {

// Lays `layout` out in lines of `width`, one under the other; the height of them all.
double layOutLines(QTextLayout& layout, double width) {
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

KeptMeasures& heights() {
    static KeptMeasures kept(256);
    return kept;
}

}  // namespace

double height(const QFont& font, const QString& text, double width) {
    if (text.isEmpty()) return 0;
    return heights().of(font, text, keyNumber(width), [&] {
        QTextLayout layout(text, font);
        return std::ceil(layOutLines(layout, width));
    });
}

void draw(QPainter& painter, const QFont& font, const QPointF& topLeft, double width, const QString& text) {
    if (text.isEmpty()) return;
    QTextLayout layout(text, font);
    layOutLines(layout, width);
    layout.draw(&painter, topLeft);
}

}  // namespace WrappedText
