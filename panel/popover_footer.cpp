/*
 * Lays out and paints the panel's bottom row by hand: the wordmark is filled as glyph outlines
 * from the left edge, and the buttons are packed from the right edge. Painting, button placement
 * and the size hint share one computed baseline, which keeps the texts level. Clicks run the
 * callbacks given at construction or end the application. No Qt layout watches the buttons, so
 * they are placed again only on a resize or through setShowsUpdateButton.
 */
#include "panel/popover_footer.h"

#include "platform/localization.h"
#include "ui/blur_layer.h"
#include "ui/interface_font.h"
#include "ui/kept_text.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "ui/window_count.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kDisabledOpacity = 0.35;

QFont titleFont() {
    return interfaceFont(FooterButton::kTitlePixelSize, QFont::Normal);
}

}  // namespace

FooterButton::FooterButton(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setText(title);
    // Reached with the Tab key only, so a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A symbol button comes with an empty title, so whoever creates it has to set the accessible
    // name.
    if (!title.isEmpty()) setAccessibleName(title);
}

double FooterButton::baseline() const {
    const QFontMetricsF metrics(titleFont());
    return (kHeight - metrics.height()) / 2 + metrics.ascent();
}

QSize FooterButton::sizeHint() const {
    if (!symbol_.isEmpty()) return {static_cast<int>(kSymbolWidth), static_cast<int>(kHeight)};
    const double width = MeasuredText::advance(titleFont(), text()) + 2 * kTitlePadding;
    // Rounded up so that a fractional advance still fits: 21.3 + 2 × 9 = 39.3 becomes 40.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(kHeight)};
}

void FooterButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FooterButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FooterButton::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the bezel and the ink fade together.
    painter.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
    // Pressed wins over hover, and hover counts only while the button is enabled.
    const DynamicColor& fill = isDown()
                                   ? Palette::bezelPressed
                                   : (hovered_ && isEnabled() ? Palette::bezelHover : Palette::bezelFill);
    QPainterPath bezel;
    // The pen straddles its path, so moving the box in by half its width keeps the border inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    bezel.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(bezel, fill.resolve(appearance));
    painter.setPen(QPen(Palette::bezelBorder.resolve(appearance), 1));
    painter.drawPath(bezel);

    const QColor ink = SystemColors::label.resolve(appearance);
    if (!symbol_.isEmpty()) {
        const QSizeF size = Symbols::size(symbol_, kSymbolPixelSize);
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        Symbols::draw(painter, symbol_, target, ink);
        return;
    }
    painter.setPen(ink);
    KeptText::draw(painter, titleFont(), QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

PopoverFooter::PopoverFooter(bool canCheck, std::function<void()> onCheck, std::function<void()> onSettings,
                             QWidget* parent)
    : QWidget(parent), onCheck_(std::move(onCheck)), onSettings_(std::move(onSettings)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName("Brightwell");  // the display name, the same in every language

    check_ = new FooterButton(kUpdateSymbol, QString(), this);
    check_->setToolTip(localized("Check for Updates…"));
    check_->setAccessibleName(localized("Check for Updates…"));
    connect(check_, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a callback that wasn't given makes the click
        // do nothing.
        if (canCheck_ && onCheck_) onCheck_();
    });

    settings_ = new FooterButton(kSettingsSymbol, QString(), this);
    settings_->setAccessibleName(localized("Settings…"));
    connect(settings_, &QAbstractButton::clicked, this, [this] {
        if (onSettings_) onSettings_();
    });

    quit_ = new FooterButton(QString(), localized("Quit"), this);
    connect(quit_, &QAbstractButton::clicked, this, &PopoverFooter::quit);

    // Comes after check_ is created, because setCanCheck uses it without a null check.
    setCanCheck(canCheck);
}

void PopoverFooter::setCanCheck(bool canCheck) {
    canCheck_ = canCheck;
    check_->setEnabled(canCheck);
}

void PopoverFooter::setShowsUpdateButton(bool shows) {
    // The visibility changes first: the size hint and layOutButtons both ask isHidden to decide
    // whether this button takes up room.
    check_->setVisible(shows);
    updateGeometry();
    layOutButtons();
}

void PopoverFooter::quit() {
    // The request is registered before the application is asked to end, so it precedes whatever
    // the quit sets off.
    WindowCount::requestQuit();
    QCoreApplication::quit();
}

QStringList PopoverFooter::wordmarkRuns() {
    // The split follows the colouring: paintEvent picks the fill by a run's index, so moving a
    // letter between runs changes its colour. Joined, the runs are the text that sizeHint
    // measures.
    return {"Bright", "we", "ll"};
}

QFont PopoverFooter::wordmarkFont() {
    return interfaceFont(kWordmarkPixelSize, QFont::Bold);
}

double PopoverFooter::wordmarkBaseline() const {
    return kTopInset + QFontMetricsF(wordmarkFont()).ascent();
}

QSize PopoverFooter::sizeHint() const {
    const QFontMetricsF metrics(wordmarkFont());
    const double wordmark = MeasuredText::advance(wordmarkFont(), wordmarkRuns().join(QString()));
    double buttons = settings_->sizeHint().width() + quit_->sizeHint().width() + kSpacing;
    // isHidden, unlike isVisible, stays false for a button whose parent isn't on screen yet, so
    // the hint is right before the first show.
    if (!check_->isHidden()) buttons += check_->sizeHint().width() + kSpacing;
    const double width = wordmark + kSpacing + buttons;
    // The buttons hang from the wordmark's baseline and may reach lower than its text. With
    // baselines of 21 and 14, their bottom is at 21 - 14 + 20 = 27, and the taller of the two sets
    // the height.
    const double buttonBottom = wordmarkBaseline() - quit_->baseline() + FooterButton::kHeight;
    const double height = std::max(kTopInset + metrics.height(), buttonBottom);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void PopoverFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutButtons();
}

// The buttons sit at the right end, their titles on the wordmark's baseline.
void PopoverFooter::layOutButtons() {
    // One top serves all three, since every button has the same height; it is rounded because
    // widget geometry takes whole pixels.
    const double top = std::round(wordmarkBaseline() - quit_->baseline());
    double right = width();
    // Goes from right to left, and a hidden button leaves no gap. At a width of 368, a quit button
    // 40 wide starts at 328, settings at 328 - 7 - 28 = 293 and the update button at 258.
    for (FooterButton* button : {quit_, settings_, check_}) {
        if (button->isHidden()) continue;
        const QSize size = button->sizeHint();
        right -= size.width();
        button->setGeometry(static_cast<int>(right), static_cast<int>(top), size.width(), size.height());
        right -= kSpacing;
    }
}

void PopoverFooter::paintEvent(QPaintEvent*) {
    const Appearance appearance = ViewAppearance::of(this);
    const QFont font = wordmarkFont();
    const QFontMetricsF metrics(font);
    const QStringList runs = wordmarkRuns();
    const double baseline = wordmarkBaseline();
    const double top = kTopInset;
    const double bottom = kTopInset + metrics.height();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    double x = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const double width = MeasuredText::advance(font, runs[i]);
        // Takes the painter as an argument so that the same fill can go straight to the widget or
        // into the kept picture's layer.
        const auto fill = [&, x](QPainter& target, const QBrush& brush) {
            QPainterPath path;
            path.addText(QPointF(x, baseline), font, runs[i]);
            target.fillPath(path, brush);
        };
        if (i == 0) {
            // Spans exactly this run's advance, so the two end colours fall at its left and right
            // ends.
            QLinearGradient gradient(x, 0, x + width, 0);
            gradient.setColorAt(0, Palette::wordmarkVioletFrom.resolve(appearance));
            gradient.setColorAt(1, Palette::wordmarkBlueTo.resolve(appearance));
            fill(painter, gradient);
        } else if (i == 1) {
            QLinearGradient gradient(0, top, 0, bottom);
            gradient.setColorAt(0, Palette::greenGradientTop.resolve(appearance));
            gradient.setColorAt(1, Palette::greenGradientBottom.resolve(appearance));
            fill(painter, gradient);
        } else {
            // A single fill in a plain colour, so its kept picture gives the pixels filling it
            // gives (a gradient's partly covered pixels blend apart); the footer is built afresh at
            // every opening. The picture spans the footer's height and the run's advance with an
            // em to either side, for the letters' overhang.
            const QColor color = Palette::wordmarkPurple.resolve(appearance);
            const QRectF bounds(x - font.pixelSize(), 0, width + 2 * font.pixelSize(), height());
            // The key names the run, its position and its resolved colour, so a change of
            // appearance that changes the colour asks for a different picture.
            const QString key =
                QStringLiteral("wordmark %1 %2 %3 %4").arg(runs[i], keyNumber(x), keyNumber(baseline)).arg(color.rgba());
            paintKept(painter, bounds, key, [&](QPainter& layer) { fill(layer, color); });
        }
        x += width;
    }
}
