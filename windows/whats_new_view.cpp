/*
 * Shows a release's notes in one of two forms, chosen once in the constructor. A showcase release
 * is handed to a child page that Qt lays out, and this view then paints just the backdrop behind
 * it. Any other release becomes a list: its texts are prepared first, the geometry is computed
 * into layout_, and the paint methods draw from that. The real buttons sit on the rectangles that
 * are painted, so a new layout must be followed by placeButtons(). The showcase path leaves the
 * list's texts, layout and buttons unset, which is why shared methods test for them.
 */
#include "windows/whats_new_view.h"

#include "platform/localization.h"
#include "ui/dynamic_color.h"
#include "ui/keyboard_button.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "windows/whats_new_showcase.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The glow keeps full strength up to the start radius, then fades out towards the end radius.
constexpr double kGlowStartRadius = 10;
constexpr double kGlowEndRadius = 540;
constexpr double kGlowCentreY = -0.05;  // in units of the height: just above the top edge
constexpr double kSymbolShadowOpacity = 0.18;
constexpr double kSymbolShadowOffsetY = 3;
constexpr double kHairline = 1;
constexpr double kBadgeStarSize = 15;
// Serves both as the number of glow rings and as the divisor that spreads the glow's opacity over
// them.
constexpr double kBadgeGlowWidth = 4;
constexpr double kBadgeGlowOpacity = 0.55;

// The scroll bar: a thin rounded thumb on the black ground, without arrows or a track.
constexpr int kScrollBarWidth = 10;
constexpr int kScrollThumbInset = 2;
constexpr int kScrollThumbMinimumHeight = 36;

void styleScrollBar(QScrollBar* bar) {
    // Half of the thumb's visible width, so its ends are full semicircles: (10 - 2 * 2) / 2 = 3.
    const int radius = (kScrollBarWidth - 2 * kScrollThumbInset) / 2;
    // HexArgb keeps the colours' alpha, which the default name() would drop. The arguments fill %1
    // to %6 in order, so a new placeholder must be matched at the same place in the chain.
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: %3px; margin: %4px;"
                       " min-height: %5px; }"
                       "QScrollBar::handle:vertical:pressed { background: %6; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(kScrollBarWidth)
            .arg(Palette::whatsNewScrollThumb.name(QColor::HexArgb))
            .arg(radius)
            .arg(kScrollThumbInset)
            .arg(kScrollThumbMinimumHeight)
            .arg(Palette::whatsNewScrollThumbPressed.name(QColor::HexArgb)));
}

// Adds word wrap to the caller's flags and leaves its font and pen set on the painter. Code that
// draws shapes afterwards therefore has to choose its own pen, or the shapes get an outline in the
// text colour.
void drawText(QPainter& painter, const QRectF& box, const QFont& font, const QColor& color, int flags,
              const QString& text) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, flags | Qt::TextWordWrap, text);
}

// The gradient runs in the painter's coordinates from the top to the bottom of the given box, so
// each gold shape needs its own. The dark variants are asked for outright because the view does
// not follow the system's appearance.
QLinearGradient goldGradient(const QRectF& box) {
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, Palette::goldTop.resolve(Appearance::Dark));
    gradient.setColorAt(1, Palette::goldBottom.resolve(Appearance::Dark));
    return gradient;
}

}  // namespace

WhatsNewView::WhatsNewView(QString version, WhatsNewRelease release, std::function<void()> onClose,
                           bool scrolls, std::function<void()> onStar, Defaults defaults,
                           ShowcaseHooks showcase, QWidget* parent)
    : QWidget(parent),
      version_(std::move(version)),
      release_(std::move(release)),
      onClose_(std::move(onClose)),
      onStar_(std::move(onStar)),
      defaults_(std::move(defaults)),
      fonts_(WhatsNewListFonts::standard()) {
    setObjectName(QStringLiteral("whatsNewView"));
    // Focus by Tab or click lets the view itself receive Return in keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    if (release_.showcase) {
        // Works from the members, as the constructor's own arguments have already been moved into
        // them. Returning here skips the list's set-up altogether.
        buildShowcase(scrolls, std::move(showcase));
        return;
    }
    // Anything but a stored true shows the banner. The value is read once, so pressing the star
    // stores it but leaves the banner up for the life of this view.
    showsBanner_ =
        release_.starBanner && defaults_.boolean(QString::fromLatin1(kStarPromptStarredKey)) != true;
    texts_.title = localized(QString::fromUtf8("What’s new in Brightwell"));
    // Without a version the text stays empty, and paintHeader() leaves the line out.
    if (!version_.isEmpty()) texts_.version = localized(QStringLiteral("Version %@"), {version_});
    texts_.bannerTitle = localized(QStringLiteral("Enjoying Brightwell?"));
    texts_.bannerText =
        localized(QStringLiteral("A star on GitHub takes two seconds and helps other Linux users find it."));
    texts_.starButton = localized(QStringLiteral("Star on GitHub"));
    texts_.gotIt = localized(QStringLiteral("Got it"));
    // Needs the final texts, the banner decision and the fonts; the size and the button positions
    // below come from its result.
    layout_ = WhatsNewListLayouts::layOut(release_, texts_, showsBanner_, fonts_);
    setAccessibleName(texts_.title);
    setAccessibleDescription(release_.intro);
    if (showsBanner_) {
        // Created before "Got it" because Qt's default Tab order follows the order of creation.
        starButton_ = new PaintedControlButton(texts_.starButton, this);
        starButton_->setObjectName(QStringLiteral("whatsNewStar"));
        starButton_->setAccessibleDescription(texts_.bannerText);
        connect(starButton_, &QAbstractButton::clicked, this, &WhatsNewView::star);
    }
    gotItButton_ = new PaintedControlButton(texts_.gotIt, this);
    gotItButton_->setObjectName(QStringLiteral("whatsNewGotIt"));
    connect(gotItButton_, &QAbstractButton::clicked, this, &WhatsNewView::gotIt);
    // Rounded up so that a fractional height is not cut off: 612.3 becomes 613.
    resize(int(WhatsNewListMetrics{}.width), int(std::ceil(layout_.height)));
    // Qt holds back the resize event of a hidden widget until it is shown, so the buttons get
    // their first places here.
    placeButtons();
}

// Builds the page without a parent; the scroll area or this view then takes ownership, and
// showcase_ stays a plain pointer to it. onClose_ is copied rather than moved because gotIt()
// still needs it for Return.
void WhatsNewView::buildShowcase(bool scrolls, ShowcaseHooks hooks) {
    showcase_ = new WhatsNewShowcase(version_, onClose_, hooks.reduceMotion, std::move(hooks.play));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int height = showcase_->fittingHeight();
    if (scrolls) {
        scrollArea_ = new QScrollArea(this);
        scrollArea_->setObjectName(QStringLiteral("whatsNewScroll"));
        scrollArea_->setFrameShape(QFrame::NoFrame);
        scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The area and its viewport fill their own backgrounds, so both get the backdrop colour.
        // Otherwise the system's window colour could show around the page.
        QPalette black = scrollArea_->palette();
        black.setColor(QPalette::Window, Palette::whatsNewBackdrop);
        black.setColor(QPalette::Base, Palette::whatsNewBackdrop);
        scrollArea_->setPalette(black);
        scrollArea_->setAutoFillBackground(true);
        scrollArea_->viewport()->setPalette(black);
        scrollArea_->viewport()->setAutoFillBackground(true);
        styleScrollBar(scrollArea_->verticalScrollBar());
        scrollArea_->setWidget(showcase_);
        layout->addWidget(scrollArea_);
    } else {
        showcase_->setParent(this);
        layout->addWidget(showcase_);
    }
    // The page and its scroll area take the keyboard (Return, the scroll keys): named by the title.
    const QString title = localized(QString::fromUtf8("What’s new in Brightwell"));
    setAccessibleName(title);
    showcase_->setAccessibleName(title);
    if (scrollArea_ != nullptr) scrollArea_->setAccessibleName(title);
    resize(WhatsNewShowcase::kWidth, height);
}

// For the list this is fittingHeight and not height, since resizeEvent() raises the minimum to the
// view's current height and height would then follow the window instead of the content.
QSizeF WhatsNewView::fittingSize() const {
    if (showcase_) return {double(WhatsNewShowcase::kWidth), double(showcase_->fittingHeight())};
    return {WhatsNewListMetrics{}.width, layout_.fittingHeight};
}

// The star is stored before the callback runs, so it is kept whatever the callback does. An empty
// callback is skipped.
void WhatsNewView::star() {
    defaults_.setBoolean(QString::fromLatin1(kStarPromptStarredKey), true);
    if (onStar_) onStar_();
}

void WhatsNewView::resizeEvent(QResizeEvent*) {
    if (showcase_) return;
    WhatsNewListMetrics metrics;
    // Lays the list out for at least the view's height, so it fills a taller window; a view lower
    // than the standard minimum still gets that minimum. The width stays the standard one.
    metrics.minimumHeight = std::max(metrics.minimumHeight, double(height()));
    layout_ = WhatsNewListLayouts::layOut(release_, texts_, showsBanner_, fonts_, metrics);
    placeButtons();
}

// Reached from the button and from Return. Calling an empty std::function would throw, hence the
// test.
void WhatsNewView::gotIt() {
    if (onClose_) onClose_();
}

// Puts the buttons on the rectangles in layout_. The corner radii are the ones paintGotIt() and
// paintBanner() use, so change them together.
void WhatsNewView::placeButtons() {
    const WhatsNewListMetrics m;
    if (gotItButton_ != nullptr) gotItButton_->place(layout_.gotIt, m.buttonCorner);
    if (starButton_ != nullptr && layout_.banner)
        starButton_->place(layout_.banner->button, layout_.banner->button.height() / 2);
}

// Also receives Return when a focused child ignores it, as Qt passes ignored keys to the parent.
// Other keys go to the base class, which lets them travel on up.
void WhatsNewView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        gotIt();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WhatsNewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (showcase_) {
        painter.fillRect(rect(), Palette::whatsNewBackdrop);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Painted from back to front: the background covers the whole view, so it has to come first.
    paintBackground(painter);
    paintHeader(painter);
    paintRows(painter);
    drawText(painter, layout_.footer, fonts_.footer, Palette::launchWhite(0.78),
             Qt::AlignHCenter | Qt::AlignTop, release_.footer);
    if (layout_.banner) paintBanner(painter);
    paintGotIt(painter);
}

void WhatsNewView::paintBackground(QPainter& painter) const {
    const QRectF box = rect();
    QLinearGradient wash(box.topLeft(), box.bottomRight());
    wash.setColorAt(0, Palette::violet);
    wash.setColorAt(0.5, Palette::whatsNewWashIndigo);
    wash.setColorAt(1, Palette::whatsNewWashBlue);
    painter.fillRect(box, wash);
    // The centre lies above the view, at y = -30 for a height of 600, so only the lower part of
    // the glow is seen.
    QRadialGradient glow(QPointF(box.width() / 2, box.height() * kGlowCentreY), kGlowEndRadius);
    // Gradient stops are fractions of the end radius: 10 / 540 is about 0.019. Two stops of the
    // same colour keep the centre even, and past 540 the last stop's colour carries on.
    const double start = kGlowStartRadius / kGlowEndRadius;
    glow.setColorAt(0, Palette::whatsNewGlow);
    glow.setColorAt(start, Palette::whatsNewGlow);
    glow.setColorAt(1, Palette::launchWhite(0));
    painter.fillRect(box, glow);
}

void WhatsNewView::paintHeader(QPainter& painter) const {
    // The shadow is the same symbol drawn 3 lower, before the real one so that it lies beneath.
    Symbols::draw(painter, QStringLiteral("sparkles"), layout_.symbol.translated(0, kSymbolShadowOffsetY),
                  withOpacity(Palette::shadow, kSymbolShadowOpacity));
    Symbols::draw(painter, QStringLiteral("sparkles"), layout_.symbol, Palette::launchText);
    drawText(painter, layout_.title, fonts_.title, Palette::launchText, Qt::AlignHCenter | Qt::AlignTop,
             texts_.title);
    if (!texts_.version.isEmpty())
        drawText(painter, layout_.version, fonts_.version, Palette::launchWhite(0.7),
                 Qt::AlignHCenter | Qt::AlignTop, texts_.version);
    drawText(painter, layout_.intro, fonts_.intro, Palette::launchWhite(0.9), Qt::AlignHCenter | Qt::AlignTop,
             release_.intro);
}

void WhatsNewView::paintRows(QPainter& painter) const {
    const WhatsNewListMetrics m;
    // Stops at the shorter of the two lists, so a layout that does not match the items is never
    // read past its end.
    for (qsizetype i = 0; i < layout_.rows.size() && i < release_.items.size(); ++i) {
        const WhatsNewRowLayout& row = layout_.rows[i];
        const WhatsNewItem& item = release_.items[i];
        // Set again on each pass because the previous row's drawText() left a text pen behind,
        // which would outline the next tile.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::whatsNewTileFill);
        painter.drawRoundedRect(row.tile, m.tileCorner, m.tileCorner);
        Symbols::draw(painter, item.symbol, row.symbol, item.tint);
        drawText(painter, row.title, fonts_.itemTitle, Palette::launchText, Qt::AlignLeft | Qt::AlignTop,
                 item.title);
        drawText(painter, row.detail, fonts_.itemDetail, Palette::launchWhite(0.84),
                 Qt::AlignLeft | Qt::AlignTop, item.detail);
    }
}

// Requires layout_.banner to hold a value; paintEvent() checks that before calling.
void WhatsNewView::paintBanner(QPainter& painter) const {
    const WhatsNewListMetrics m;
    const WhatsNewBannerLayout& banner = *layout_.banner;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::whatsNewBannerFill);
    painter.drawRoundedRect(banner.frame, m.bannerCorner, m.bannerCorner);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::whatsNewBannerBorder, kHairline));
    // A stroke is centred on its path, so moving the path in by half the line width keeps the
    // whole line inside the frame. The radius shrinks by the same 0.5 to stay concentric with the
    // fill.
    const double inset = kHairline / 2;
    painter.drawRoundedRect(banner.frame.adjusted(inset, inset, -inset, -inset), m.bannerCorner - inset,
                            m.bannerCorner - inset);

    // The badge: a gold coin with a soft glow and a white rim, the star in its ink.
    QColor glowColor = Palette::goldTop.resolve(Appearance::Dark);
    // Each ring gets 0.55 / 4 = 0.1375.
    glowColor.setAlphaF(kBadgeGlowOpacity / kBadgeGlowWidth);
    painter.setPen(Qt::NoPen);
    // The rings reach 8, 6, 4 and 2 beyond the badge and overlap, so the glow grows denser
    // inwards: one layer at the rim, four next to the coin, about 0.45 in total. The coin is drawn
    // over them.
    for (int ring = int(kBadgeGlowWidth); ring > 0; --ring) {
        painter.setBrush(glowColor);
        painter.drawEllipse(banner.badge.adjusted(-ring * 2, -ring * 2, ring * 2, ring * 2));
    }
    painter.setBrush(goldGradient(banner.badge));
    painter.drawEllipse(banner.badge);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::whatsNewBadgeBorder, kHairline));
    painter.drawEllipse(banner.badge.adjusted(inset, inset, -inset, -inset));
    const QSizeF star(kBadgeStarSize, kBadgeStarSize);
    Symbols::draw(painter, QStringLiteral("star.fill"),
                  QRectF(banner.badge.center() - QPointF(star.width(), star.height()) / 2, star),
                  Palette::onGold);

    drawText(painter, banner.title, fonts_.bannerTitle, Palette::launchText, Qt::AlignLeft | Qt::AlignTop,
             texts_.bannerTitle);
    drawText(painter, banner.text, fonts_.bannerText, Palette::launchWhite(0.8), Qt::AlignLeft | Qt::AlignTop,
             texts_.bannerText);

    painter.setPen(Qt::NoPen);
    painter.setBrush(goldGradient(banner.button));
    const double capsule = banner.button.height() / 2;
    painter.drawRoundedRect(banner.button, capsule, capsule);
    Symbols::draw(painter, QStringLiteral("star.fill"), banner.buttonGlyph, Palette::onGold);
    // Drawn directly rather than through drawText(), which would allow the label to wrap.
    painter.setFont(fonts_.starButton);
    painter.setPen(Palette::onGold);
    painter.drawText(banner.buttonText, Qt::AlignLeft | Qt::AlignVCenter, texts_.starButton);
}

// Paints the button's face; gotItButton_ lies on the same rectangle and takes the clicks and the
// focus.
void WhatsNewView::paintGotIt(QPainter& painter) const {
    const WhatsNewListMetrics m;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::launchText);
    painter.drawRoundedRect(layout_.gotIt, m.buttonCorner, m.buttonCorner);
    painter.setFont(fonts_.gotIt);
    painter.setPen(Palette::whatsNewWashIndigo);
    painter.drawText(layout_.gotIt, Qt::AlignCenter, texts_.gotIt);
}
