/*
 * Implements the small self-painted widgets that rows of devices are built from: text, symbol,
 * spinner, level figure, warn-level button, link and divider. Each reports its size in sizeHint()
 * from the fonts, symbols and spacings that its paintEvent() later draws with, so a change to one
 * has to be matched in the other. Colours are resolved against the widget's appearance at paint
 * time, not when the widget is built. Spinners are the exception to this independence: they share
 * one clock, which they join when shown and leave when hidden or destroyed.
 */
#include "tabs/devices_tab_parts.h"

#include "platform/localization.h"
#include "ui/control_colors.h"
#include "ui/interface_font.h"
#include "ui/kept_text.h"
#include "ui/palette.h"
#include "ui/render_flags.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The spinner: spokes turning a step at a time.
constexpr int kSpinnerSpokes = 8;
// Eight spokes at 100 ms a step make one full turn in 800 ms.
constexpr int kSpinnerStepMs = 100;
constexpr double kSpinnerInnerRadius = 3.2;
constexpr double kSpinnerOuterRadius = 6.8;
constexpr double kSpinnerSpokeWidth = 1.6;
// The share of the colour's own alpha that the oldest spoke keeps.
constexpr double kSpinnerFaintest = 0.25;
// The menu's checkmark, drawn at this size and scale.
constexpr int kCheckmarkPoints = 12;
constexpr double kCheckmarkScale = 2;
constexpr double kHairlineWidth = 1;

// Rounded up so that stacked lines advance by whole units and a height made of several lines never
// falls short of the text.
double lineHeightOf(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

// Centres the font's line in the box, then goes down by the ascent, because text is drawn from its
// baseline. In a box 20 high at top 0, a font of height 14 and ascent 11 gets 3 + 11 = 14.
double baselineIn(const QFont& font, const QRectF& box) {
    const QFontMetricsF metrics(font);
    return box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
}

// Widget sizes are whole numbers, so fractions go up: a text 30.2 wide needs 31, and rounding to
// 30 would clip it.
int ceilInt(double value) {
    return static_cast<int>(std::ceil(value));
}

}  // namespace

QFont DevicesTabMetrics::callout() const {
    return interfaceFont(calloutPixelSize, QFont::Normal);
}
QFont DevicesTabMetrics::calloutSemibold() const {
    return interfaceFont(calloutPixelSize, QFont::DemiBold);
}
QFont DevicesTabMetrics::caption() const {
    return interfaceFont(captionPixelSize, QFont::Normal);
}
QFont DevicesTabMetrics::captionMedium() const {
    return interfaceFont(captionPixelSize, QFont::Medium);
}
QFont DevicesTabMetrics::caption2() const {
    return interfaceFont(caption2PixelSize, QFont::Normal);
}
QFont DevicesTabMetrics::title2() const {
    return interfaceFont(title2PixelSize, QFont::Normal);
}

// The primary tone leaves the switch and shares the final return, which also gives a value outside
// the enum a colour. The result is a reference to a shared colour, not a copy.
const DynamicColor& levelToneColor(DevicesView::LevelTone tone) {
    switch (tone) {
        case DevicesView::LevelTone::red:
            return Palette::alertRed;
        case DevicesView::LevelTone::amber:
            return Palette::warnAmber;
        case DevicesView::LevelTone::secondary:
            return SystemColors::secondaryLabel;
        case DevicesView::LevelTone::primary:
            break;
    }
    return SystemColors::label;
}

// Escapes characters such as '<' and returns rich text whose lines may wrap. An empty text has to
// stay empty, since Qt shows no tooltip for an empty string but would show one for an empty
// paragraph.
QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

// --- DeviceText ---

DeviceText::DeviceText(const QString& text, const QFont& font, const DynamicColor& color, int maxLines,
                       QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color), maxLines_(maxLines) {
    // A wrapping text takes its height from its width; a fixed vertical policy would make its
    // natural-width height a minimum.
    QSizePolicy policy(maxLines == 1 ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                       maxLines == 1 ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // Has to agree with hasHeightForWidth(), which makes the same test; 0, meaning unlimited
    // lines, counts as wrapping too.
    policy.setHeightForWidth(maxLines != 1);
    setSizePolicy(policy);
    setAccessibleName(text);
}

// An unchanged text returns early and costs neither a layout pass nor a repaint. A changed one
// needs updateGeometry() as well as update(), because the size hint is measured from the text.
void DeviceText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// A colour never affects the size, so a repaint is enough.
void DeviceText::setColor(const DynamicColor& color) {
    color_ = color;
    update();
}

// Switches both the width measured in sizeHint() and the way paintEvent() draws, hence the new
// layout. The tabular path draws the whole string on one line and does not go through lines(), so
// it neither wraps nor shortens.
void DeviceText::setTabular(bool tabular) {
    tabular_ = tabular;
    updateGeometry();
    update();
}

double DeviceText::lineHeight() const {
    return lineHeightOf(font_);
}

// Splits the text into the strings to draw, one per line, for both heightForWidth() and
// paintEvent(), so the height reserved matches the lines drawn at that width. The QTextLayout is
// used only to find the breaks. An empty text gives no lines.
QStringList DeviceText::lines(double width) const {
    if (text_.isEmpty()) return {};
    if (maxLines_ == 1) return {QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, std::max(0.0, width))};
    QStringList result;
    QTextLayout layout(text_, font_);
    QTextOption option;
    // A long name without spaces breaks inside the word instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // This call does the breaking, so it has to come before the line's length is read. The
        // floor of 1 keeps the width positive while the widget has no size yet.
        line.setLineWidth(std::max(1.0, width));
        // With maxLines_ at 2 this holds on the second pass, when the result has one entry. With 0
        // it never holds and the loop ends when the text runs out.
        if (maxLines_ > 0 && result.size() == maxLines_ - 1) {
            // The last line allowed takes the rest, cut short.
            result.append(QFontMetricsF(font_).elidedText(text_.mid(line.textStart()).simplified(),
                                                          Qt::ElideRight, std::max(0.0, width)));
            break;
        }
        // The range of a wrapped line includes the space it broke at, which is trimmed off.
        result.append(text_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

// Three lines of height 15 give 45. An empty text still counts as one line, so the widget doesn't
// collapse and matches minimumSizeHint().
int DeviceText::heightForWidth(int width) const {
    if (maxLines_ == 1) return ceilInt(lineHeight());
    return ceilInt(std::max<double>(1, lines(width).size()) * lineHeight());
}

QSize DeviceText::sizeHint() const {
    const double natural =
        tabular_ ? TabularText::width(font_, text_) : QFontMetricsF(font_).horizontalAdvance(text_);
    // One line asks for its full natural width. A wrapping text asks for at most 200: one that is
    // 500 wide on a single line reports 200 and the height it has when wrapped there.
    if (maxLines_ == 1) return {ceilInt(natural), ceilInt(lineHeight())};
    return {ceilInt(std::min(natural, 200.0)), heightForWidth(ceilInt(std::min(natural, 200.0)))};
}

// A minimum width of zero lets a layout squeeze the text; lines() then shortens or wraps it to
// fit.
QSize DeviceText::minimumSizeHint() const {
    return {0, ceilInt(lineHeight())};
}

void DeviceText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font_);
    painter.setPen(color_.resolve(ViewAppearance::of(this)));
    const double ascent = QFontMetricsF(font_).ascent();
    if (tabular_) {
        TabularText::draw(painter, font_, QPointF(0, baselineIn(font_, rect())), text_);
        return;
    }
    // A single line is centred in the height given; wrapped text starts at the top and moves down
    // one line height at a time.
    double top = maxLines_ == 1 ? (height() - lineHeight()) / 2 : 0;
    // drawText with a point draws the string as it is: no markup, no mnemonics.
    for (const QString& line : lines(width())) {
        KeptText::draw(painter, font_, QPointF(0, top + ascent), line);
        top += lineHeight();
    }
}

// --- DeviceSymbol ---

DeviceSymbol::DeviceSymbol(const QString& name, double pixelSize, const DynamicColor& color, QWidget* parent)
    : QWidget(parent), name_(name), pixelSize_(pixelSize), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DeviceSymbol::sizeHint() const {
    const QSizeF size = Symbols::size(name_, pixelSize_);
    return {ceilInt(size.width()), ceilInt(size.height())};
}

void DeviceSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = Symbols::size(name_, pixelSize_);
    // The frame is usually a fraction larger than the glyph, because sizeHint() rounds up, or
    // larger still if a size is set from outside. A glyph 12.4 wide in a frame of 13 starts at
    // 0.3.
    const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    Symbols::draw(painter, name_, box, color_.resolve(ViewAppearance::of(this)));
}

// --- ActivitySpinner ---

namespace {

// Steps every spinner on screen with one timer, which runs only while one of them shows.
class SpinnerClock : public QObject {
public:
    static SpinnerClock& shared() {
        static auto* clock = new SpinnerClock;  // never freed: spinners may outlive any owner
        return *clock;
    }

    // Joining twice has no effect. A running timer is left alone, since starting it again would
    // restart the current interval and delay the step for the spinners already turning.
    void join(QWidget* spinner) {
        members_.insert(spinner);
        if (!timer_.isActive()) timer_.start();
    }
    // Harmless for a spinner that isn't a member, which happens when one is hidden and then
    // destroyed.
    void leave(QWidget* spinner) {
        members_.remove(spinner);
        if (members_.isEmpty()) timer_.stop();
    }
    // The cast only matches the set's key type; the widget is not modified.
    bool contains(const QWidget* spinner) const { return members_.contains(const_cast<QWidget*>(spinner)); }
    bool isRunning() const { return timer_.isActive(); }
    int step() const { return step_; }

private:
    SpinnerClock() {
        timer_.setInterval(kSpinnerStepMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % kSpinnerSpokes;
            // update() only schedules a repaint, so the set does not change while it is being
            // walked.
            for (QWidget* spinner : std::as_const(members_)) spinner->update();
        });
    }

    QTimer timer_;
    // Not owned. A spinner has to leave before it is gone, or the next step would call into a
    // destroyed widget.
    QSet<QWidget*> members_;
    // Kept while the timer is stopped, so the next spinner shown carries on from the last step.
    int step_ = 0;
};

}  // namespace

ActivitySpinner::ActivitySpinner(QWidget* parent) : QWidget(parent) {
    setObjectName("devices-spinner");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Once the base destructor runs, this class's hideEvent() can no longer be reached, so a spinner
// destroyed while visible has to leave the clock here.
ActivitySpinner::~ActivitySpinner() {
    SpinnerClock::shared().leave(this);
}

// Means membership of the clock, not visibility: a spinner shown in asset render mode is not
// turning.
bool ActivitySpinner::isTurning() const {
    return SpinnerClock::shared().contains(this);
}

bool ActivitySpinner::clockRuns() {
    return SpinnerClock::shared().isRunning();
}

int ActivitySpinner::clockStep() {
    return SpinnerClock::shared().step();
}

// The spokes fit in the 16-point square: the outer radius 6.8 plus half the spoke width, 0.8 for
// the round cap, reaches 7.6 of the 8 available.
QSize ActivitySpinner::sizeHint() const {
    const int side = ceilInt(DevicesTabMetrics{}.placeholderSize);
    return {side, side};
}

void ActivitySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // In asset render mode the spinner never joins, so it is painted at whatever step the clock
    // holds and causes no timer wake-ups.
    if (!::RenderFlags::assetRenderMode) SpinnerClock::shared().join(this);
}

void ActivitySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    SpinnerClock::shared().leave(this);
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    QColor color = SystemColors::secondaryLabel.resolve(ViewAppearance::of(this));
    // Read before the loop, which overwrites the alpha on each pass. Scaling this value keeps the
    // translucency the colour already has.
    const double alpha = color.alphaF();
    for (int spoke = 0; spoke < kSpinnerSpokes; ++spoke) {
        // The newest spoke is the darkest; the others fade behind it.
        const int age = (clockStep() - spoke + kSpinnerSpokes) % kSpinnerSpokes;
        // At step 2, spoke 2 has age 0 and strength 1, spoke 1 has age 1 and about 0.89, and spoke
        // 3 has age (2 - 3 + 8) % 8 = 7 and 0.25. Adding the spoke count keeps the remainder from
        // going negative.
        const double strength = 1.0 - (1.0 - kSpinnerFaintest) * age / (kSpinnerSpokes - 1);
        color.setAlphaF(static_cast<float>(alpha * strength));
        // The quarter turn subtracted puts spoke 0 at the top. As y grows downwards, the spokes
        // then run clockwise: spoke 2 has angle 0 and points right.
        const double angle = 2 * M_PI * spoke / kSpinnerSpokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(color, kSpinnerSpokeWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + direction * kSpinnerInnerRadius, centre + direction * kSpinnerOuterRadius);
    }
}

// --- LevelChipView ---

LevelChipView::LevelChipView(const DevicesView::LevelChip& chip, QWidget* parent)
    : QWidget(parent), chip_(chip) {
    setObjectName("level-chip");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(plainToolTip(chip.help));
    // Read out as the label, a space and the level, or as the level alone when there is no label.
    QString name = chip.label.value_or(QString());
    if (!name.isEmpty()) name += ' ';
    setAccessibleName(name + DevicesView::levelText(chip.percent, chip.approximate));
}

// Adds up the parts in the order paintEvent() lays them out, with a gap after the label and after
// the bolt but none after the percent. With a label of 10, a bolt of 6 and a percent of 22 that is
// 10 + 3 + 6 + 3 + 22 = 44.
QSize LevelChipView::sizeHint() const {
    double width = TabularText::width(metrics_.captionMedium(),
                                      DevicesView::levelText(chip_.percent, chip_.approximate));
    double height = lineHeightOf(metrics_.captionMedium());
    if (chip_.label) {
        width +=
            QFontMetricsF(metrics_.caption2()).horizontalAdvance(*chip_.label) + metrics_.chipInnerSpacing;
        height = std::max(height, lineHeightOf(metrics_.caption2()));
    }
    if (chip_.charging) {
        width += Symbols::size(QStringLiteral("bolt.fill"), metrics_.boltPixelSize).width() +
                 metrics_.chipInnerSpacing;
    }
    return {ceilInt(width), ceilInt(height)};
}

void LevelChipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance look = ViewAppearance::of(this);
    const QRectF box = rect();
    // The running left edge: each optional part moves it past itself and its gap, so a missing
    // part leaves no hole.
    double left = 0;
    if (chip_.label) {
        const QFont font = metrics_.caption2();
        painter.setFont(font);
        painter.setPen(SystemColors::secondaryLabel.resolve(look));
        painter.drawText(QPointF(left, baselineIn(font, box)), *chip_.label);
        left += QFontMetricsF(font).horizontalAdvance(*chip_.label) + metrics_.chipInnerSpacing;
    }
    if (chip_.charging) {
        const QSizeF bolt = Symbols::size(QStringLiteral("bolt.fill"), metrics_.boltPixelSize);
        Symbols::draw(painter, QStringLiteral("bolt.fill"),
                      QRectF(QPointF(left, (box.height() - bolt.height()) / 2), bolt),
                      Palette::goodGreen.resolve(look));
        left += bolt.width() + metrics_.chipInnerSpacing;
    }
    const QFont font = metrics_.captionMedium();
    // Only the figure takes its colour from the level; the label and the bolt have fixed ones.
    painter.setPen(levelToneColor(DevicesView::levelTone(chip_.percent, chip_.dimmed)).resolve(look));
    TabularText::draw(painter, font, QPointF(left, baselineIn(font, box)),
                      DevicesView::levelText(chip_.percent, chip_.approximate));
}

// --- WarnLevelControl ---

WarnLevelControl::WarnLevelControl(qint64 current, bool interactive, std::function<void(qint64)> choose,
                                   QWidget* parent)
    : QAbstractButton(parent), current_(current), interactive_(interactive), choose_(std::move(choose)) {
    setObjectName("warn-control");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The early return leaves the label form without a cursor, tooltip, accessible text or click
    // connection. Being disabled, it also takes no clicks or focus.
    if (!interactive_) {
        setEnabled(false);
        setFocusPolicy(Qt::NoFocus);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(DevicesView::warnHelpText(current_)));
    setAccessibleName(localized("Warn at"));
    accessibleValue_ = DevicesView::warnLevelText(current_);
    setAccessibleDescription(accessibleValue_);
    connect(this, &QAbstractButton::clicked, this, &WarnLevelControl::openMenu);
}

// The menu deletes itself when it closes. One that is built but never opened is freed with this
// control, its parent.
QMenu* WarnLevelControl::buildMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("warn-menu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(localized("Warn at"));
    // The pixmap holds 24 by 24 pixels; with the ratio set to 2, the painter below works in 12 by
    // 12 points. A new pixmap's contents are undefined, so it is cleared before the symbol is
    // drawn.
    QPixmap check(QSize(kCheckmarkPoints, kCheckmarkPoints) * kCheckmarkScale);
    check.setDevicePixelRatio(kCheckmarkScale);
    check.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is put into an icon.
        QPainter painter(&check);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(painter, QStringLiteral("checkmark"), QRectF(0, 0, kCheckmarkPoints, kCheckmarkPoints),
                      menu->palette().color(QPalette::Text));
    }
    for (const qint64 level : DevicesView::kWarnChoices) {
        QAction* action = menu->addAction(DevicesView::warnLevelText(level));
        action->setData(level);
        // If the current level is not among the choices, no entry gets a checkmark.
        if (level == current_) action->setIcon(QIcon(check));
        connect(action, &QAction::triggered, this, [this, level] {
            // The callback may be empty, and calling an empty std::function throws. Choosing does
            // not change current_, so this control goes on showing the level it was built with.
            if (choose_) choose_(level);
        });
    }
    return menu;
}

void WarnLevelControl::openMenu() {
    // Opens at the control's lower left corner. popup() returns at once, so the choice arrives
    // later through the action's signal.
    buildMenu()->popup(mapToGlobal(QPoint(0, height())));
}

QSize WarnLevelControl::sizeHint() const {
    const QFont font = metrics_.caption2();
    const QString symbol = DevicesView::warnSymbol(current_);
    double width = Symbols::size(symbol, metrics_.caption2PixelSize).width();
    // A level of 0 or below shows the symbol alone. paintEvent() stops at the same limit, and the
    // two tests have to stay in step or the text would be clipped or leave a gap.
    if (current_ > 0)
        width += metrics_.warnLabelSpacing + TabularText::width(font, DevicesView::warnLevelText(current_));
    return {ceilInt(width), ceilInt(lineHeightOf(font))};
}

void WarnLevelControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink = SystemColors::secondaryLabel.resolve(ViewAppearance::of(this));
    const QFont font = metrics_.caption2();
    const QString symbol = DevicesView::warnSymbol(current_);
    const QSizeF size = Symbols::size(symbol, metrics_.caption2PixelSize);
    Symbols::draw(painter, symbol, QRectF(QPointF(0, (height() - size.height()) / 2), size), ink);
    if (current_ <= 0) return;
    painter.setPen(ink);
    TabularText::draw(painter, font,
                      QPointF(size.width() + metrics_.warnLabelSpacing, baselineIn(font, rect())),
                      DevicesView::warnLevelText(current_));
}

// --- DeviceLinkButton ---

DeviceLinkButton::DeviceLinkButton(const QString& title, const QFont& font, QWidget* parent)
    : QAbstractButton(parent), font_(font) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The full title width, since paintEvent() draws the title without shortening it.
QSize DeviceLinkButton::sizeHint() const {
    return {ceilInt(QFontMetricsF(font_).horizontalAdvance(text())), ceilInt(lineHeightOf(font_))};
}

void DeviceLinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    QColor ink = ControlColors::accent.resolve(ViewAppearance::of(this));
    // While pressed, the title fades by the opacity used for disabled controls; there is no
    // background to change.
    if (isDown()) ink = withOpacity(ink, ControlColors::kDisabledOpacity);
    painter.setPen(ink);
    painter.drawText(QPointF(0, baselineIn(font_, rect())), text());
}

// --- DeviceDivider ---

DeviceDivider::DeviceDivider(double padding, QWidget* parent) : QWidget(parent), padding_(padding) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The padding counts twice, above and below: with a padding of 2 the height is 2 * 2 + 1 = 5, and
// the line is painted from y = 2 to 3.
QSize DeviceDivider::sizeHint() const {
    return {1, ceilInt(2 * padding_ + kHairlineWidth)};
}

void DeviceDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRectF(0, padding_, width(), kHairlineWidth),
                     SystemColors::separator.resolve(ViewAppearance::of(this)));
}
