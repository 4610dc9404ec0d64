/*
 * Shows a small card saying that charging is paused, with an optional link button. One layout
 * function turns a width into rectangles, and the height, the painting and the button's place each
 * ask it afresh, so they agree without stored geometry. The content widget paints the texts, while
 * a child button laid over the link's rectangle takes the clicks. A click travels through onLink
 * to the notice, which hands its stored link to `open`. Whether the notice belongs on screen is
 * worked out from values alone, without a widget.
 */
#include "tabs/charge_hold_notice.h"

#include "platform/localization.h"
#include "tabs/mac_tab_style.h"
#include "ui/keyboard_button.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QDesktopServices>
#include <QPainter>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

using namespace MacTabStyle;

// The 15-pixel symbol size becomes 13.5 in the calls to Symbols::size.
constexpr double kSymbolToFont = 0.9;

QFont titleFont() {
    return styleFont(kCaption, QFont::DemiBold);
}
QFont textFont() {
    return styleFont(kCaption2);
}
QFont buttonFont() {
    return styleFont(kCaption2, QFont::Medium);
}

struct NoticeLayout {
    QRectF symbol, title, text, button;
    double height = 0;
};

// Runs down one text column right of the symbol, with y as the bottom of what is placed so far.
// For a symbol 14 wide, left is 10 + 14 + 9 = 33, and a width of 368 leaves 368 - 10 - 33 = 325
// for the text.
NoticeLayout layOut(double width, bool hasButton) {
    NoticeLayout layout;
    const double p = ChargeHoldNotice::kPadding;
    const QSizeF symbol = Symbols::size(QStringLiteral("pause.circle.fill"),
                                        ChargeHoldNotice::kSymbolPixelSize * kSymbolToFont);
    layout.symbol = QRectF(QPointF(p, p), symbol);
    const double left = layout.symbol.right() + ChargeHoldNotice::kSpacing;
    // A card narrower than the symbol and its gaps would give a negative width, so it stops at
    // zero.
    const double textWidth = std::max(0.0, width - p - left);
    double y = p;
    layout.title = QRectF(left, y, textWidth, lineHeight(titleFont()));
    y += layout.title.height() + ChargeHoldNotice::kTextSpacing;
    const QString explanation =
        localized("The system is pausing at this level, usually for optimized charging or a charge limit.");
    // The height holds only for this text, font and width; paintEvent has to draw with the same
    // three or the lines would outgrow their rectangle.
    layout.text = QRectF(left, y, textWidth, WrappedText::height(textFont(), explanation, textWidth));
    y += layout.text.height();
    if (hasButton) {
        y += ChargeHoldNotice::kTextSpacing + ChargeHoldNotice::kButtonTopPadding;
        layout.button = QRectF(left, y, MacTabStyle::textWidth(buttonFont(), localized("Battery Settings…")),
                               lineHeight(buttonFont()));
        y += layout.button.height();
    }
    // Rounded up because heightForWidth cuts to a whole number: 61.2 must become 62, not 61. The
    // symbol's bottom counts too, in case it reaches below the text.
    layout.height = std::ceil(std::max(y, layout.symbol.bottom()) + p);
    return layout;
}

class NoticeContent : public QWidget {
public:
    explicit NoticeContent(bool hasButton) : hasButton_(hasButton) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (!hasButton) return;
        link_ = PaintedControlButton::inPanel(localized("Battery Settings…"), this);
        link_->setObjectName(QStringLiteral("charge-hold-settings"));
        // onLink is looked up at the click, so the owner can set it after construction.
        connect(link_, &QAbstractButton::clicked, this, [this] {
            if (onLink) onLink();
        });
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return static_cast<int>(layOut(width, hasButton_).height);
    }
    QSize sizeHint() const override { return {368, heightForWidth(368)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (link_ != nullptr) link_->place(layOut(width(), hasButton_).button, 0);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const Appearance look = ViewAppearance::of(this);
        const NoticeLayout layout = layOut(width(), hasButton_);
        Symbols::draw(painter, QStringLiteral("pause.circle.fill"), layout.symbol,
                      Palette::awakeOrange.resolve(look));
        drawLine(painter, titleFont(), layout.title.left(), layout.title.top(),
                 localized("Charging is on hold"), SystemColors::label.resolve(look));
        painter.setPen(SystemColors::secondaryLabel.resolve(look));
        WrappedText::draw(
            painter, textFont(), layout.text.topLeft(), layout.text.width(),
            localized(
                "The system is pausing at this level, usually for optimized charging or a charge limit."));
        if (hasButton_)
            drawLine(painter, buttonFont(), layout.button.left(), layout.button.top(),
                     localized("Battery Settings…"), Palette::deviceBlue.resolve(look));
    }

public:
    std::function<void()> onLink;

private:
    bool hasButton_;
    PaintedControlButton* link_ = nullptr;
};

}  // namespace

// The base is initialized before the members, so has_value() reads `link` before link_ moves it
// away.
ChargeHoldNotice::ChargeHoldNotice(std::optional<SettingsLink> link, QWidget* parent)
    : CardBackground(new NoticeContent(link.has_value()), kCornerRadius, parent),
      open(&ChargeHoldNotice::openThroughDesktop),
      link_(std::move(link)) {
    setObjectName("charge-hold-notice");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The unchecked cast relies on content() being the NoticeContent handed to the base above.
    static_cast<NoticeContent*>(content())->onLink = [this] { activateLink(); };
    setAccessibleName(localized("Charging is on hold"));
}

// Without a reading the answer is no. An unknown plug-in time is passed on as no duration rather
// than as zero, and isSettledAtLimit judges it.
bool ChargeHoldNotice::shows(const std::optional<BatterySnapshot>& snapshot,
                             std::optional<Date> pluggedInSince, Date now) {
    if (!snapshot) return false;
    const std::optional<double> seconds =
        pluggedInSince ? std::optional<double>(now.secondsSince(*pluggedInSince)) : std::nullopt;
    return snapshot->isSettledAtLimit(seconds);
}

void ChargeHoldNotice::activateLink() {
    if (link_ && open) open(*link_);
}

// The URL wins when both are set, and a link with neither does nothing. The program is started
// detached, so it doesn't end with this application.
void ChargeHoldNotice::openThroughDesktop(const SettingsLink& link) {
    if (!link.url.isEmpty()) {
        QDesktopServices::openUrl(QUrl(link.url));
        return;
    }
    if (!link.program.isEmpty()) QProcess::startDetached(link.program, link.arguments);
}
