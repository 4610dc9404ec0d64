/*
 * Builds and paints the showcase page of the release notes: a hero panel on top, two rows of three
 * feature cards, and a footer with the closing button. The page's constructor makes the sections
 * from top to bottom, then fixes the width and takes the height its finished layout asks for, so
 * that step has to stay last. Texts, rings, cards and buttons here are widgets that measure their
 * own content and paint it with colours from the shared palette. Clicks and the Return key end in
 * pressPlay or pressGotIt, which call the functions handed over by the page's owner.
 */
#include "windows/whats_new_showcase.h"

#include "platform/localization.h"
#include "ui/battery_ring.h"
#include "ui/dynamic_color.h"
#include "ui/interface_font.h"
#include "ui/keyboard_button.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "windows/showcase_drawings.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Sizes of the page, in points.
constexpr int kPagePadding = 18;
constexpr int kSectionSpacing = 12;
constexpr int kHeroSide = 20, kHeroTopBottom = 22;
constexpr double kHeroCorner = 24;
constexpr double kCardCorner = 20;
constexpr int kCardPadding = 16;
constexpr int kCardMinimumHeight = 176;
constexpr int kCardSpacing = 12;
// Each card puts its visual in a frame of this height, so what follows starts level across a row.
// A ring of size 46 leaves 1 point above and below.
constexpr int kVisualHeight = 48;
// Used in place of the stat row when a card has no stat, and the title's own top margin is then 0.
constexpr int kNoStatGap = 10;
constexpr int kStatTop = 8;
constexpr int kStatTitleGap = 2;
constexpr int kDetailTop = 4;
constexpr int kHeadlineTop = 6;
constexpr int kSubheadlineTop = 10;
constexpr int kSubheadlineWidth = 560;
constexpr int kPreviewTop = 18;
// The preview has to fit inside the hero. On a page 820 wide the hero has 820 - 2 * 18 - 2 * 20 =
// 744 points between its margins, so 640 leaves 52 at either side.
constexpr int kPreviewWidth = 640, kPreviewHeight = 168;
constexpr int kPlayTop = 14;
constexpr int kFooterSide = 6, kFooterTop = 2, kFooterSpacing = 16;

// A text with its top margin, as the page's stacks give it.
QWidget* spaced(QWidget* content, int top, QWidget* parent) {
    // With no margin the content itself comes back, still under the parent it was made with.
    // Otherwise the box takes the content over as its child, so callers must add the returned
    // widget to their layout and not the content. The box's layout passes on the content's height
    // for a width, so wrapped text keeps working inside it.
    if (top == 0) return content;
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

// A plain button drawn by a function, told whether to show the focus the keyboard brought; the
// keyboard reaches it and assistive tools read its label.
using PaintButton = std::function<void(QPainter&, const QRectF&, bool keyboardFocus)>;

// The caller measures the label and passes the size, so the size and the drawing function must use
// the same font and gaps. The function is kept and run at each paint, long after the code that
// made it has returned: it must not be empty and should capture by value.
class PaintedButton final : public KeyboardButton {
public:
    PaintedButton(QString label, QSize size, PaintButton paint, QWidget* parent)
        : KeyboardButton(label, parent), paint_(std::move(paint)) {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button, but a click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter, rect(), showsFocusRing());
    }

private:
    PaintButton paint_;
};

// Rings painted side by side at the showcase's sizes, dark.
class RingsVisual final : public QWidget {
public:
    // Needs at least one ring, because the last one is asked for its overhang. Four rings of size
    // 38 with spacing 9 take 4 * 38 + 3 * 9 = 179 points, plus that overhang, rounded up. The
    // overhang of an earlier ring falls into the space before its neighbour, so it adds no width.
    RingsVisual(QList<BatteryRing> rings, double spacing, QWidget* parent)
        : QWidget(parent), rings_(std::move(rings)), spacing_(spacing) {
        double width = 0;
        for (const BatteryRing& ring : rings_) width += ring.sizes.size;
        width += spacing_ * std::max<qsizetype>(0, rings_.size() - 1);
        setFixedSize(int(std::ceil(width + rings_.last().overhang())), kVisualHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The steps must match the width summed in the constructor. With size 38 and spacing 9 the
        // rings start at 0, 47, 94 and 141, and in a height of 48 their top is at (48 - 38) / 2 =
        // 5.
        double x = 0;
        for (const BatteryRing& ring : rings_) {
            ring.paint(painter, QPointF(x, (height() - ring.sizes.size) / 2), Appearance::Dark);
            x += ring.sizes.size + spacing_;
        }
    }

private:
    QList<BatteryRing> rings_;
    double spacing_;
};

// Short form for the sample rings below. The symbol's name must be Latin-1, and the fourth field
// is false for every ring made here.
BatteryRing ring(const char* symbol, qint64 percent, bool charging, BatteryRingSizes sizes) {
    return BatteryRing{QString::fromLatin1(symbol), percent, charging, false, sizes};
}

constexpr BatteryRingSizes kRowRing{38, 3, 15, 13};
constexpr BatteryRingSizes kCardRing{46, 3.6, 19, 14};

// Passes straight through to interfaceFont. AirPodsLevelRow measures and paints with it, so a
// change here reaches both.
QFont roundedFont(double size, QFont::Weight weight) {
    return interfaceFont(size, weight);
}

}  // namespace

ShowcaseText::ShowcaseText(QString text, QFont font, QBrush brush, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent),
      text_(std::move(text)),
      font_(std::move(font)),
      brush_(std::move(brush)),
      alignment_(alignment) {
    // The text is painted and not held by a label widget, so the accessible name is what gives it
    // to assistive tools.
    setAccessibleName(text_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth(), and wrapped text would get the
    // height of a single line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Replaces the plain brush from the next paint on. It does not ask for a repaint itself; the
// callers here set it while building the page.
void ShowcaseText::setTopGradient(const QColor& top, const QColor& bottom) {
    gradient_ = std::make_pair(top, bottom);
}

// Measures the wrapped text in a box of the given width and practically unlimited height, so the
// result is the height of all its lines, rounded up. A width of zero or less counts as 1. The
// flags must match those in paintEvent, or the lines could break elsewhere than measured.
int ShowcaseText::heightForWidth(int width) const {
    const QRectF bounds(0, 0, std::max(width, 1), std::numeric_limits<int>::max() / 2.0);
    return int(
        std::ceil(QFontMetricsF(font_).boundingRect(bounds, Qt::TextWordWrap | alignment_, text_).height()));
}

QSize ShowcaseText::sizeHint() const {
    const QFontMetricsF metrics(font_);
    // The width of the text on one line. The extra point leaves room for rounding, so a text fixed
    // at this size does not wrap when it is drawn.
    const int width = int(std::ceil(metrics.horizontalAdvance(text_))) + 1;
    return {width, int(std::ceil(metrics.height()))};
}

QSize ShowcaseText::minimumSizeHint() const {
    // A minimum width of 0 lets a layout make the text narrower than its single line, which is
    // what makes long texts wrap inside a card.
    return {0, int(std::ceil(QFontMetricsF(font_).height()))};
}

void ShowcaseText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    QBrush brush = brush_;
    if (gradient_) {
        // The gradient spans the widget's height and not one line's, so wrapped text shares a
        // single run of colour from its first line to its last. It is rebuilt at each paint
        // because the height can change.
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, gradient_->first);
        fill.setColorAt(1, gradient_->second);
        brush = QBrush(fill);
    }
    painter.setPen(QPen(brush, 1));
    painter.drawText(rect(), int(alignment_) | Qt::TextWordWrap, text_);
}

AirPodsLevelRow::AirPodsLevelRow(QString label, QString value, bool dimmed, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), value_(std::move(value)), dimmed_(dimmed) {
    // sizeHint() reads the label and the value, so both must be set before this call, as the
    // initialiser list does.
    setFixedSize(sizeHint());
    setAccessibleName(label_ + " " + value_);
}

QSize AirPodsLevelRow::sizeHint() const {
    // The same spacing and font stand in paintEvent. Change them together, or the value is cut off
    // or leaves a gap.
    constexpr double kSpacing = 4;
    const QFont font = roundedFont(11.5, QFont::DemiBold);
    const double width =
        QFontMetricsF(font).horizontalAdvance(label_) + kSpacing + TabularText::width(font, value_);
    return {int(std::ceil(width)) + 1, int(std::ceil(QFontMetricsF(font).height()))};
}

void AirPodsLevelRow::paintEvent(QPaintEvent*) {
    constexpr double kSpacing = 4;
    const QFont font = roundedFont(11.5, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Palette::showcaseDimText);
    painter.drawText(QPointF(0, metrics.ascent()), label_);
    // Dimming touches the value alone; the label has the dim colour either way.
    painter.setPen(dimmed_ ? Palette::showcaseDimText : Palette::showcaseStatValue);
    TabularText::draw(painter, font, QPointF(metrics.horizontalAdvance(label_) + kSpacing, metrics.ascent()),
                      value_);
}

// Stacks the visual, the optional stat with its unit, the title and the detail, with a stretch at
// the end that takes spare height. An empty stat drops the whole row, and a unit given with it is
// then ignored.
ShowcaseCard::ShowcaseCard(QWidget* visual, QString stat, QString unit, QString title, QString detail,
                           QWidget* parent)
    : QWidget(parent), stat_(std::move(stat)) {
    setObjectName(QStringLiteral("showcaseCard"));
    setAccessibleName(title);
    setMinimumHeight(kCardMinimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    layout->setSpacing(0);
    auto* visualFrame = new QWidget(this);
    visualFrame->setFixedHeight(kVisualHeight);
    auto* visualLayout = new QHBoxLayout(visualFrame);
    visualLayout->setContentsMargins(0, 0, 0, 0);
    // Callers make the visual under a parent of their own. From here the card's frame owns it and
    // destroys it with the card.
    visual->setParent(visualFrame);
    visualLayout->addWidget(visual, 0, Qt::AlignLeft | Qt::AlignVCenter);
    visualLayout->addStretch();
    layout->addWidget(visualFrame);
    if (!stat_.isEmpty()) {
        auto* statRow = new QWidget(this);
        auto* statLayout = new QHBoxLayout(statRow);
        statLayout->setContentsMargins(0, kStatTop, 0, 0);
        statLayout->setSpacing(4);
        QFont statFont = interfaceFont(36, QFont::Bold);
        // Must come before the font is handed to the text, which keeps its own copy and measures
        // its width with this spacing.
        statFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
        auto* statText = new ShowcaseText(stat_, statFont, Palette::showcaseGreen,
                                          Qt::AlignLeft | Qt::AlignBottom, statRow);
        statText->setTopGradient(Palette::showcaseMint, Palette::showcaseGreen);
        // Held at its one-line size so the row neither wraps nor stretches it, and its bottom edge
        // stays a fixed distance from the baseline.
        statText->setFixedSize(statText->sizeHint());
        statLayout->addWidget(statText, 0, Qt::AlignBottom);
        if (!unit.isEmpty()) {
            auto* unitText = new ShowcaseText(unit, interfaceFont(17, QFont::DemiBold),
                                              Palette::showcaseGreen, Qt::AlignLeft, statRow);
            unitText->setTopGradient(Palette::showcaseMint, Palette::showcaseGreen);
            unitText->setFixedSize(unitText->sizeHint());
            // Bottom-aligned with the stat, less the difference of their descents: one baseline.
            const int drop = int(std::lround(QFontMetricsF(statFont).descent() -
                                             QFontMetricsF(interfaceFont(17, QFont::DemiBold)).descent()));
            auto* unitBox = new QWidget(statRow);
            auto* unitLayout = new QVBoxLayout(unitBox);
            // The margin lifts the unit. With descents of 8.7 and 4.1 the difference of 4.6 rounds
            // to 5 points. A negative difference counts as 0.
            unitLayout->setContentsMargins(0, 0, 0, std::max(drop, 0));
            unitLayout->addWidget(unitText);
            statLayout->addWidget(unitBox, 0, Qt::AlignBottom);
        }
        statLayout->addStretch();
        layout->addWidget(statRow);
    } else {
        layout->addSpacing(kNoStatGap);
    }
    auto* titleText = new ShowcaseText(title, interfaceFont(15, QFont::DemiBold), Palette::showcaseText,
                                       Qt::AlignLeft, this);
    layout->addWidget(spaced(titleText, stat_.isEmpty() ? 0 : kStatTitleGap, this));
    auto* detailText = new ShowcaseText(detail, interfaceFont(12, QFont::Normal), Palette::showcaseDetailText,
                                        Qt::AlignLeft, this);
    layout->addWidget(spaced(detailText, kDetailTop, this));
    layout->addStretch();
}

// The corners outside the rounded shape stay unpainted, so the page's backdrop shows there.
void ShowcaseCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::showcaseSurface);
    painter.drawRoundedRect(rect(), kCardCorner, kCardCorner);
}

namespace {

// Paints the panel's ground and nothing else; makeHero gives it its layout and children.
class HeroCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::showcaseSurface);
        painter.drawRoundedRect(rect(), kHeroCorner, kHeroCorner);
    }
};

}  // namespace

// Either callback may be empty, and its button then does nothing. The hero is kept for
// heroElements, and the first card row must be made before the second because both append to the
// list of cards.
WhatsNewShowcase::WhatsNewShowcase(QString version, std::function<void()> onClose, bool reduceMotion,
                                   std::function<void()> play, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)), play_(std::move(play)) {
    setObjectName(QStringLiteral("whatsNewShowcase"));
    // Lets the page itself hold the focus, so Return and Enter can reach keyPressEvent without a
    // button being focused.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
    layout->setSpacing(kSectionSpacing);
    hero_ = makeHero(version, reduceMotion);
    layout->addWidget(hero_);
    layout->addWidget(makeCardRow(0));
    layout->addWidget(makeCardRow(1));
    layout->addWidget(makeFooter());
    setFixedWidth(kWidth);
    resize(kWidth, fittingHeight());
}

int WhatsNewShowcase::fittingHeight() const {
    // Includes the page's padding. The result is meaningful once the sections are in the layout,
    // since the wrapped texts decide it.
    return layout()->totalHeightForWidth(kWidth);
}

// Gives the hero's direct children from top to bottom, skipping layout items that are not widgets.
// Apart from the title these are the boxes made by spaced(), not the texts within them. There are
// five, or four with reduced motion, when the play link is left out.
QList<QWidget*> WhatsNewShowcase::heroElements() const {
    QList<QWidget*> elements;
    for (int i = 0; i < hero_->layout()->count(); ++i)
        if (QWidget* w = hero_->layout()->itemAt(i)->widget()) elements.append(w);
    return elements;
}

void WhatsNewShowcase::pressPlay() {
    if (play_) play_();
}

void WhatsNewShowcase::pressGotIt() {
    if (onClose_) onClose_();
}

void WhatsNewShowcase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pressGotIt();
        return;
    }
    // Other keys go to the base class, which leaves them unhandled so that the parent can have
    // them.
    QWidget::keyPressEvent(event);
}

void WhatsNewShowcase::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Palette::whatsNewBackdrop);
}

QWidget* WhatsNewShowcase::makeHero(const QString& version, bool reduceMotion) {
    auto* hero = new HeroCard(this);
    hero->setObjectName(QStringLiteral("showcaseHero"));
    auto* layout = new QVBoxLayout(hero);
    layout->setContentsMargins(kHeroSide, kHeroTopBottom, kHeroSide, kHeroTopBottom);
    layout->setSpacing(0);
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;

    auto* title = new ShowcaseText("Brightwell " + version, interfaceFont(13, QFont::DemiBold),
                                   Palette::showcaseGreen, centred, hero);
    layout->addWidget(title);
    QFont headlineFont = interfaceFont(44, QFont::Bold);
    headlineFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    auto* headline = new ShowcaseText(localized(QStringLiteral("Every battery. One glance.")), headlineFont,
                                      Palette::showcaseText, centred, hero);
    headline->setTopGradient(Palette::showcaseText, Palette::showcaseHeadlineFoot);
    layout->addWidget(spaced(headline, kHeadlineTop, hero));
    auto* sub = new ShowcaseText(
        localized(QStringLiteral("Your laptop, iPhone, Apple Watch and AirPods, in one place. And "
                                 "Singularity: plug in, and light pours into the top of the screen.")),
        interfaceFont(15, QFont::Normal), Palette::showcaseSubheadline, centred, hero);
    // The text's one-line width is far above this limit, so the centred box ends up at the limit
    // and the text wraps inside it. The box around it gets the same limit below, as it is the box
    // that the hero's layout places.
    sub->setMaximumWidth(kSubheadlineWidth);
    auto* subBox = spaced(sub, kSubheadlineTop, hero);
    subBox->setMaximumWidth(kSubheadlineWidth);
    layout->addWidget(subBox, 0, Qt::AlignHCenter);
    auto* preview = new SingularityScreen(!reduceMotion, hero);
    preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    auto* previewBox = spaced(preview, kPreviewTop, hero);
    layout->addWidget(previewBox, 0, Qt::AlignHCenter);
    // With reduced motion the link is not made at all, so the hero ends at the preview.
    if (!reduceMotion) {
        const QString label = localized(QStringLiteral("Play Singularity on your screen"));
        const QFont font = interfaceFont(14, QFont::Medium);
        constexpr double kChevronSize = 11;
        constexpr double kGap = 6;
        const QFontMetricsF metrics(font);
        // Room for the label, the gap and the chevron. A label of 200.3 points gives 217.3,
        // rounded up to 218, and 2 spare points make 220.
        const QSize size(int(std::ceil(metrics.horizontalAdvance(label) + kGap + kChevronSize)) + 2,
                         int(std::ceil(metrics.height())));
        auto* button = new PaintedButton(
            label, size,
            [label, font](QPainter& painter, const QRectF& box, bool keyboardFocus) {
                // The link shows the keyboard's focus underlined.
                QFont shown = font;
                shown.setUnderline(keyboardFocus);
                painter.setFont(shown);
                painter.setPen(Palette::showcasePlayBlue);
                painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label);
                // Measured as in the size above, so the chevron starts one gap after the label and
                // ends inside the button.
                const double x = QFontMetricsF(font).horizontalAdvance(label) + kGap;
                Symbols::draw(painter, QStringLiteral("chevron.right"),
                              QRectF(x, box.center().y() - kChevronSize / 2, kChevronSize, kChevronSize),
                              Palette::showcasePlayBlue);
            },
            hero);
        button->setObjectName(QStringLiteral("playSingularity"));
        connect(button, &QAbstractButton::clicked, this, &WhatsNewShowcase::pressPlay);
        layout->addWidget(spaced(button, kPlayTop, hero), 0, Qt::AlignHCenter);
    }
    return hero;
}

// Row 0 gives the first three cards and any other number the last three. The visuals are made
// under the row's box and pass to their cards afterwards.
QWidget* WhatsNewShowcase::makeCardRow(int row) {
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCardSpacing);
    QList<ShowcaseCard*> made;
    if (row == 0) {
        auto* four = new RingsVisual(
            {ring("iphone.gen3", 72, false, kRowRing), ring("applewatch.watchface", 56, true, kRowRing),
             ring("airpods.pro", 61, false, kRowRing), ring("magicmouse", 81, false, kRowRing)},
            9, box);
        made.append(new ShowcaseCard(
            four, "4", {}, localized(QStringLiteral("Your devices, up front")),
            localized(QStringLiteral(
                "iPhone, Apple Watch, AirPods, mouse and keyboard, as rings on the Battery tab.")),
            box));
        auto* watch = new RingsVisual({ring("applewatch.watchface", 66, false, kCardRing)}, 0, box);
        made.append(new ShowcaseCard(
            watch, "0", localized(QStringLiteral("apps to install")),
            localized(QStringLiteral("Apple Watch")),
            localized(QStringLiteral("Its battery comes through your iPhone. Nothing to add on either.")),
            box));
        auto* airpods = new QWidget(box);
        auto* airpodsLayout = new QHBoxLayout(airpods);
        airpodsLayout->setContentsMargins(0, 0, 0, 0);
        airpodsLayout->setSpacing(10);
        airpodsLayout->addWidget(new RingsVisual({ring("airpods.pro", 61, false, kCardRing)}, 0, airpods));
        auto* levels = new QWidget(airpods);
        auto* levelsLayout = new QVBoxLayout(levels);
        levelsLayout->setContentsMargins(0, 0, 0, 0);
        levelsLayout->setSpacing(2);
        levelsLayout->addWidget(new AirPodsLevelRow("L", "61%", false, levels));
        levelsLayout->addWidget(new AirPodsLevelRow("R", "59%", false, levels));
        levelsLayout->addWidget(new AirPodsLevelRow(localized(QStringLiteral("Case")), "41%", true, levels));
        airpodsLayout->addWidget(levels, 0, Qt::AlignVCenter);
        // Must follow the adding of the ring and the three levels, as the width comes from the
        // finished layout.
        airpods->setFixedSize(airpods->sizeHint().width(), kVisualHeight);
        made.append(new ShowcaseCard(
            airpods, "6", localized(QStringLiteral("hours")), localized(QStringLiteral("The AirPods case")),
            localized(QStringLiteral("Its last level stays on screen while the buds are in your ears.")),
            box));
    } else {
        // With neither stat nor unit this card takes the fixed gap instead of the stat row. The
        // next one has a stat without a unit.
        made.append(new ShowcaseCard(
            new CometSketch(box), {}, {}, localized(QStringLiteral("Comet Redefined")),
            localized(QStringLiteral("Drawn afresh now, and it arrives from the side your charger is on.")),
            box));
        made.append(new ShowcaseCard(
            new ForecastSketch(box), "70%", {}, localized(QStringLiteral("A forecast past 80%")),
            localized(
                QStringLiteral("Health Forecast keeps going below 80%, with an optional capacity warning.")),
            box));
        auto* phone = new RingsVisual({ring("iphone.gen3", 74, false, kCardRing)}, 0, box);
        made.append(new ShowcaseCard(
            phone, "30", localized(QStringLiteral("min")),
            localized(QStringLiteral("iPhone and Watch stay put")),
            localized(
                QStringLiteral("When Wi-Fi drops for a moment, their last reading stays, with its age.")),
            box));
    }
    for (ShowcaseCard* card : made) {
        // Equal stretch shares the width: on a page 820 wide, 820 - 2 * 18 - 2 * 12 = 760 points
        // make about 253 for each card. Aligned to the top, a card keeps its own height when a
        // neighbour is taller.
        layout->addWidget(card, 1, Qt::AlignTop);
        cards_.append(card);
    }
    return box;
}

QWidget* WhatsNewShowcase::makeFooter() {
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(kFooterSide, kFooterTop, kFooterSide, 0);
    layout->setSpacing(kFooterSpacing);
    auto* note = new ShowcaseText(localized(QStringLiteral("Many of these began as your emails. Thank you.")),
                                  interfaceFont(11.5, QFont::Normal), Palette::showcaseDimText,
                                  Qt::AlignLeft | Qt::AlignVCenter, box);
    // The note takes the spare width, which pushes the button to the right edge.
    layout->addWidget(note, 1, Qt::AlignVCenter);
    const QString label = localized(QStringLiteral("Got it"));
    const QFont font = interfaceFont(14, QFont::DemiBold);
    constexpr int kSide = 30, kTopBottom = 9;
    const QFontMetricsF metrics(font);
    // A label 45.2 points wide and 17.1 high gives 46 + 60 = 106 by 18 + 18 = 36, so the capsule's
    // ends have a radius of 18.
    const QSize size(int(std::ceil(metrics.horizontalAdvance(label))) + 2 * kSide,
                     int(std::ceil(metrics.height())) + 2 * kTopBottom);
    auto* gotIt = new PaintedButton(
        label, size,
        [label, font](QPainter& painter, const QRectF& r, bool keyboardFocus) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::showcaseGotItBlue);
            painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            if (keyboardFocus) {
                // The keyboard's focus: a ring just inside the capsule's edge.
                constexpr double kRing = PaintedControlButton::kRingWidth;
                // The pen is centred on this outline, so moving it in by one ring width puts the
                // stroke between half and one and a half widths from the edge.
                const QRectF ring = r.adjusted(kRing, kRing, -kRing, -kRing);
                painter.setPen(QPen(Palette::launchFocusRim, kRing));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
            }
            painter.setFont(font);
            // The capsule was filled without a pen, and text drawn that way would not appear, so
            // the colour has to be set here.
            painter.setPen(Palette::showcaseText);
            painter.drawText(r, Qt::AlignCenter, label);
        },
        box);
    gotIt->setObjectName(QStringLiteral("showcaseGotIt"));
    connect(gotIt, &QAbstractButton::clicked, this, &WhatsNewShowcase::pressGotIt);
    layout->addWidget(gotIt, 0, Qt::AlignVCenter);
    return box;
}
