/*
 * Draws the keep-awake card and turns its controls into calls on the two controllers, KeepAwake
 * and WideAwake. Data runs one way: a controller's changed signal calls refresh, which builds a
 * CardState and hands it to the content widget, which caches one layout and uses it for both
 * painting and placing the child controls. Input runs the other way: the segmented control, the
 * chips and the information button call callbacks set in the card's constructor, and these lead to
 * static functions that work on the controllers without the card. Work that may show an alert is
 * queued on the application and holds guarded pointers, since the card or a controller can be gone
 * before the alert is answered.
 */
#include "tabs/keep_awake_card.h"

#include "battery/formatting.h"
#include "battery/locale_text.h"
#include "platform/localization.h"
#include "power/keep_awake.h"
#include "power/sleep_control.h"
#include "power/wide_awake.h"
#include "tabs/keep_awake_segmented_control.h"
#include "tabs/mac_tab_style.h"
#include "tabs/steaming_mug.h"
#include "ui/keyboard_button.h"
#include "ui/palette.h"
#include "ui/soft_shadow.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

using namespace MacTabStyle;

// Measuring and painting read the same sizes from here, so a changed value moves the drawn shapes
// and the buttons over them together.
const KeepAwakeCardMetrics kMetrics;
constexpr qint64 kMinutesPerHour = 60;
// Scales a symbol's pixel size from the metrics before it is measured: the shield's 10 becomes 9,
// the laptop's 14 becomes 12.6.
constexpr double kSymbolToFont = 0.9;

QFont titleFont() {
    return styleFont(kCallout);
}
QFont subtitleFont() {
    return styleFont(kCaption2);
}
QFont chipFont() {
    return styleFont(kCaption2, QFont::Medium);
}

// What the content draws, worked out by the card from the controllers.
struct CardState {
    OptionalAwakeMode mode;
    QString subtitle;
    QList<qint64> chips;
    // Runs parallel to chips, index by index. Readers check its length first and treat a missing
    // entry as not selected.
    QList<bool> chipsSelected;
    QString safety;  // empty unless the lid-closed mode runs
};

// Every rectangle is in the content widget's coordinates. With no mode running, chips stays empty;
// with no safety text, shield, safety and info stay null rectangles, so callers test the state
// before using them.
struct ContentLayout {
    QRectF tile, title, subtitle, control;
    QList<QRectF> chips;
    QRectF shield, safety, info;
    double height = 0;
};

// Works from top to bottom with y as the running edge. At a width of 368 the inner width is 368 -
// 24 = 344, the header text starts at 12 + 30 + 11 = 53 and gets 368 - 12 - 53 = 303. Widths are
// held at zero or more, so a very narrow card can't pass a negative width to the text measuring.
ContentLayout layOut(const CardState& state, double width, double controlHeight) {
    const KeepAwakeCardMetrics& m = kMetrics;
    ContentLayout layout;
    const double inner = std::max(0.0, width - 2 * m.padding);
    double y = m.padding;
    const double textLeft = m.padding + m.tileSize + m.headerSpacing;
    const double textWidth = std::max(0.0, width - m.padding - textLeft);
    const double titleHeight = lineHeight(titleFont());
    const double subtitleHeight = WrappedText::height(subtitleFont(), state.subtitle, textWidth);
    // The taller of tile and text sets the header's height, and the other is centred in it. With a
    // title of 16 and a subtitle wrapped to 26, the text needs 16 + 1 + 26 = 43, so the tile's top
    // is at 12 + (43 - 30) / 2 = 18.5 and the text starts at 12.
    const double headerHeight = std::max(m.tileSize, titleHeight + m.titleSpacing + subtitleHeight);
    layout.tile = QRectF(m.padding, y + (headerHeight - m.tileSize) / 2, m.tileSize, m.tileSize);
    const double textTop = y + (headerHeight - titleHeight - m.titleSpacing - subtitleHeight) / 2;
    layout.title = QRectF(textLeft, textTop, textWidth, titleHeight);
    layout.subtitle = QRectF(textLeft, textTop + titleHeight + m.titleSpacing, textWidth, subtitleHeight);
    y += headerHeight + m.spacing;

    layout.control = QRectF(m.padding, y, inner, controlHeight);
    // No spacing is added here. The chip row and the safety row each add their own before they
    // start, so with neither present just the bottom padding follows the control.
    y += controlHeight;

    if (state.mode) {
        y += m.spacing;
        const double chipHeight = lineHeight(chipFont()) + 2 * m.chipVerticalPadding;
        double x = m.padding;
        for (qint64 minutes : state.chips) {
            // The qualified name is needed because the local variable textWidth hides the
            // function. The width is rounded up for both the rectangle and the step to the next
            // chip, which keeps the gaps even: a label 40.3 wide gives 60.3, so 61, and the next
            // chip starts at 12 + 61 + 6 = 79.
            const double chipWidth = MacTabStyle::textWidth(chipFont(), KeepAwakeCard::chipLabel(minutes)) +
                                     2 * m.chipHorizontalPadding;
            layout.chips.append(QRectF(x, y, std::ceil(chipWidth), chipHeight));
            x += std::ceil(chipWidth) + m.chipSpacing;
        }
        y += chipHeight;
    }
    if (!state.safety.isEmpty()) {
        y += m.spacing;
        const QSizeF shield =
            Symbols::size(QStringLiteral("shield.lefthalf.filled"), m.shieldPixelSize * kSymbolToFont);
        const QSizeF info = Symbols::size(QStringLiteral("info.circle"), m.infoPixelSize * kSymbolToFont);
        layout.shield = QRectF(QPointF(m.padding, y + m.shieldTopPadding), shield);
        const double textLeftEdge = layout.shield.right() + m.safetySpacing;
        // The information symbol is fixed to the right edge first, and the text wraps in what is
        // left between it and the shield. At a width of 368, with symbols 12 and 9 wide, the
        // information starts at 344, the text at 12 + 9 + 6 = 27, and the text gets 344 - 4 - 27 =
        // 313.
        const double infoLeft = width - m.padding - info.width();
        const double safetyWidth = std::max(0.0, infoLeft - m.infoGap - textLeftEdge);
        const double safetyHeight = WrappedText::height(subtitleFont(), state.safety, safetyWidth);
        layout.safety = QRectF(textLeftEdge, y, safetyWidth, safetyHeight);
        layout.info = QRectF(QPointF(infoLeft, y), info);
        // The row is as tall as its tallest part, so a short one-line text can't let a symbol run
        // into the bottom padding.
        y += std::max({safetyHeight, shield.height() + m.shieldTopPadding, info.height()});
    }
    // Rounded up because heightForWidth cuts the value to an int: 96.2 must become 97, or the last
    // fraction of a pixel would be lost.
    layout.height = std::ceil(y + m.padding);
    return layout;
}

struct ModeColors {
    DynamicColor top, bottom;
    QColor ink;
};

// The fill and ink of a selected chip. The colours for the fill stay dynamic until they are
// painted, when the current appearance resolves them; the ink is the same in every appearance.
ModeColors modeColors(AwakeMode mode) {
    if (mode == AwakeMode::screen) return {Palette::goldTop, Palette::goldBottom, Palette::onGold};
    return {Palette::violetTop, Palette::violetBottom, Palette::onViolet};
}

// The card's painted content; the segmented control lies on it.
class KeepAwakeCardContent : public QWidget {
public:
    explicit KeepAwakeCardContent(QWidget* parent) : QWidget(parent) {
        setObjectName("keep-awake-content");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Must exist before the first layout is asked for, because layoutFor reads its size hint.
        // It is a child of the content, as is the information button, so Qt deletes both along
        // with it.
        control_ = new KeepAwakeSegmentedControl(std::nullopt, this);
        // The safety net's information, named by its tooltip.
        info_ = PaintedControlButton::inPanel(KeepAwakeCard::safetyTooltip(), this);
        info_->setObjectName(QStringLiteral("awake-safety-info"));
        info_->setToolTip(KeepAwakeCard::safetyTooltip());
        // Hidden until a state brings safety text; showControlStates decides it from then on.
        info_->hide();
        connect(info_, &QAbstractButton::clicked, this, [this] {
            if (onInfo) onInfo();
        });
    }

    KeepAwakeSegmentedControl* control() const { return control_; }
    std::function<void(qint64 minutes)> onChip;
    std::function<void()> onInfo;

    void setState(const CardState& state) {
        // Compared before state_ is overwritten. The buttons are rebuilt when the durations
        // differ, as between the two modes; moving the selection from 0 to 30 minutes keeps the
        // same buttons and any focus they hold.
        const bool chipsChange = state.chips != state_.chips;
        state_ = state;
        // Has to come before updateGeometry and placeControls, which would otherwise measure and
        // place by the previous state's layout.
        laidOut_.reset();
        if (chipsChange) makeChipButtons();
        updateGeometry();
        showControlStates();
        // Until the content is first sized, its width is no width of its own: the resize that
        // sizes it places the controls.
        if (testAttribute(Qt::WA_Resized)) placeControls();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return static_cast<int>(layoutFor(width).height); }
    // A nominal width with the height that belongs to it. The width policy is expanding, so the
    // parent's layout may give another width and then asks heightForWidth.
    QSize sizeHint() const override { return {368, heightForWidth(368)}; }

protected:
    void resizeEvent(QResizeEvent*) override { placeControls(); }

    // Paints from the same layout that placeControls uses, so the drawn chips and information
    // symbol lie exactly under their buttons. Selection is painted from state_, not from the
    // buttons' checked flags.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const Appearance look = ViewAppearance::of(this);
        const ContentLayout layout = currentLayout();
        paintTile(painter, layout.tile, look);
        drawLine(painter, titleFont(), layout.title.left(), layout.title.top(), localized("Keep Awake"),
                 SystemColors::label.resolve(look));
        painter.setPen(SystemColors::secondaryLabel.resolve(look));
        WrappedText::draw(painter, subtitleFont(), layout.subtitle.topLeft(), layout.subtitle.width(),
                          state_.subtitle);
        if (state_.mode) paintChips(painter, layout, *state_.mode, look);
        if (!state_.safety.isEmpty()) paintSafety(painter, layout, look);
    }

private:
    // The layout for `width`, kept for the last width asked until the state changes: the page's
    // layout asks the content's height for one width several times, and the size hint of the
    // control, fixed for its life, measures its titles each time.
    const ContentLayout& layoutFor(int width) const {
        // One entry is kept, so asking for another width replaces it. The returned reference is
        // good until then, or until setState clears the cache.
        if (!laidOut_ || laidOut_->first != width)
            laidOut_.emplace(width, layOut(state_, width, control_->sizeHint().height()));
        return laidOut_->second;
    }
    // Returns a copy, so painting or placing goes on with a complete layout even if the cache is
    // replaced meanwhile.
    ContentLayout currentLayout() const { return layoutFor(width()); }

    // A button over each duration chip, named by its label.
    void makeChipButtons() {
        // Deleting a child widget also removes it from its parent, but the list would keep the
        // dead pointers, hence the clear right after.
        qDeleteAll(chipButtons_);
        chipButtons_.clear();
        for (qint64 minutes : state_.chips) {
            auto* chip = PaintedControlButton::inPanel(KeepAwakeCard::chipLabel(minutes), this);
            chip->setObjectName(QStringLiteral("awake-chip-%1").arg(minutes));
            chip->setCheckable(true);
            // The duration is captured by value, so each button keeps its own minutes after the
            // loop ends and needs no lookup by index.
            connect(chip, &QAbstractButton::clicked, this, [this, minutes] {
                if (onChip) onChip(minutes);
            });
            // Qt keeps a child hidden if it is added after its parent became visible, so it must
            // be shown explicitly.
            chip->show();
            chipButtons_.append(chip);
        }
        // The information after the durations, as they are drawn.
        if (!chipButtons_.isEmpty()) setTabOrder(chipButtons_.last(), info_);
    }

    // The chips' checks and whether the safety net's information shows, for the state.
    void showControlStates() {
        // Sets every chip again from the state. A click toggles a checkable button by itself, so
        // this is where the checks are brought back in line with the controllers.
        for (qsizetype i = 0; i < chipButtons_.size(); ++i)
            chipButtons_[i]->setChecked(i < state_.chipsSelected.size() && state_.chipsSelected[i]);
        info_->setVisible(!state_.safety.isEmpty());
    }

    // Moves the real controls onto the rectangles of the current layout, on each resize and after
    // a state change. Half the height goes along with each rectangle, the same value paintChips
    // uses as its corner radius.
    void placeControls() {
        const ContentLayout layout = currentLayout();
        control_->setGeometry(layout.control.toRect());
        for (qsizetype i = 0; i < chipButtons_.size() && i < layout.chips.size(); ++i)
            chipButtons_[i]->place(layout.chips[i], layout.chips[i].height() / 2);
        if (!state_.safety.isEmpty()) info_->place(layout.info, layout.info.height() / 2);
    }

    // The tile is flat grey with a grey mug while off. A running mode gets a shadow and a diagonal
    // gradient of its tint, with a white mug for the screen mode and a laptop for the lid-closed
    // mode. The symbol is centred: a mug of 20 in a tile of 30 leaves 5 on each side.
    void paintTile(QPainter& painter, const QRectF& tile, Appearance look) const {
        const KeepAwakeCardMetrics& m = kMetrics;
        QPainterPath shape;
        shape.addRoundedRect(tile, m.tileRadius, m.tileRadius);
        const QRectF mug(tile.center() - QPointF(m.mugSize / 2, m.mugSize / 2), QSizeF(m.mugSize, m.mugSize));
        if (!state_.mode) {
            painter.fillPath(shape,
                             withOpacity(SystemColors::secondaryLabel.resolve(look), m.tileOffOpacity));
            SteamingMug::paint(painter, mug, SystemColors::secondaryLabel.resolve(look));
            return;
        }
        // Drawn before the gradient, since the tile must cover the part of the shadow that lies
        // beneath it.
        const QColor tint = KeepAwakeCard::tint(state_.mode).resolve(look);
        paintSoftShadow(painter, tile, m.tileRadius, withOpacity(tint, m.tileShadowOpacity),
                        m.tileShadowRadius, QPointF(0, m.tileShadowOffsetY));
        QLinearGradient fill(tile.topLeft(), tile.bottomRight());
        fill.setColorAt(0, withOpacity(tint, m.tileTopOpacity));
        fill.setColorAt(1, withOpacity(tint, m.tileBottomOpacity));
        painter.fillPath(shape, fill);
        if (*state_.mode == AwakeMode::screen) {
            SteamingMug::paint(painter, mug, Palette::white);
            return;
        }
        const QSizeF laptop =
            Symbols::size(QStringLiteral("laptopcomputer"), m.laptopPixelSize * kSymbolToFont);
        // A white laptop whose screen shows the tile through it.
        Symbols::drawPalette(painter, QStringLiteral("laptopcomputer"),
                             QRectF(tile.center() - QPointF(laptop.width() / 2, laptop.height() / 2), laptop),
                             Palette::white, tint);
    }

    // Layout and state hold the same number of chips here, since both come from state_ with a mode
    // set, so state_.chips[i] is in range for each rectangle.
    void paintChips(QPainter& painter, const ContentLayout& layout, AwakeMode mode, Appearance look) const {
        const KeepAwakeCardMetrics& m = kMetrics;
        const ModeColors colors = modeColors(mode);
        for (qsizetype i = 0; i < layout.chips.size(); ++i) {
            const QRectF chip = layout.chips[i];
            const double radius = chip.height() / 2;
            const bool selected = i < state_.chipsSelected.size() && state_.chipsSelected[i];
            QColor ink = SystemColors::secondaryLabel.resolve(look);
            if (selected) {
                paintSoftShadow(painter, chip, radius,
                                withOpacity(colors.bottom.resolve(look), m.chipShadowOpacity),
                                m.chipShadowRadius, QPointF(0, m.chipShadowOffsetY));
                QLinearGradient fill(chip.topLeft(), chip.bottomLeft());
                fill.setColorAt(0, colors.top.resolve(look));
                fill.setColorAt(1, colors.bottom.resolve(look));
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawRoundedRect(chip, radius, radius);
                QLinearGradient sheen(chip.topLeft(), chip.bottomLeft());
                sheen.setColorAt(0, Palette::sheenTop);
                sheen.setColorAt(1, Palette::sheenBottom);
                // A pen is centred on its path, so the outline is pulled in by half its width:
                // with 0.8 the path moves in 0.4 and its outer edge meets the chip's edge. The
                // radius shrinks by the same amount to keep the curves parallel.
                const double half = m.chipBorderWidth / 2;
                painter.setPen(QPen(QBrush(sheen), m.chipBorderWidth));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(chip.adjusted(half, half, -half, -half), radius - half,
                                        radius - half);
                ink = colors.ink;
            } else {
                // The same inset as for the selected chip's border, here 0.5 for a hairline of 1,
                // so both kinds of chip have the same outer size.
                const double half = m.chipHairlineWidth / 2;
                painter.setPen(QPen(Palette::hairline.resolve(look), m.chipHairlineWidth));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(chip.adjusted(half, half, -half, -half), radius - half,
                                        radius - half);
            }
            drawLine(painter, chipFont(), chip.left() + m.chipHorizontalPadding,
                     chip.top() + m.chipVerticalPadding, KeepAwakeCard::chipLabel(state_.chips[i]), ink);
        }
    }

    // The text is drawn with the width it was measured with in layOut, so it wraps at the same
    // places and fits the height reserved for it.
    void paintSafety(QPainter& painter, const ContentLayout& layout, Appearance look) const {
        const QColor purple = Palette::awakeIndigo.resolve(look);
        Symbols::draw(painter, QStringLiteral("shield.lefthalf.filled"), layout.shield,
                      withOpacity(purple, kMetrics.shieldOpacity));
        painter.setPen(SystemColors::tertiaryLabel.resolve(look));
        WrappedText::draw(painter, subtitleFont(), layout.safety.topLeft(), layout.safety.width(),
                          state_.safety);
        Symbols::draw(painter, QStringLiteral("info.circle"), layout.info, purple);
    }

    KeepAwakeSegmentedControl* control_;
    // In the order of state_.chips, which is also the order of the layout's rectangles; placing
    // and checking the buttons rely on the shared index.
    QList<PaintedControlButton*> chipButtons_;
    PaintedControlButton* info_;
    CardState state_;
    // The width last asked for and its layout. It is mutable because heightForWidth and painting
    // fill it through const methods.
    mutable std::optional<std::pair<int, ContentLayout>> laidOut_;
};

// The unchecked cast holds because the constructor hands CardBackground a KeepAwakeCardContent and
// nothing else.
KeepAwakeCardContent* contentOf(const KeepAwakeCard* card) {
    return static_cast<KeepAwakeCardContent*>(card->content());
}

}  // namespace

// The callbacks are set and the signals connected before the first refresh, which fills the
// content from the controllers' present state.
KeepAwakeCard::KeepAwakeCard(KeepAwake* keepAwake, WideAwake* wideAwake, QWidget* parent)
    : CardBackground(new KeepAwakeCardContent(nullptr), KeepAwakeCardMetrics{}.cornerRadius, parent),
      keepAwake_(keepAwake),
      wideAwake_(wideAwake),
      presenter_(&askAwakeQuestion) {
    setObjectName("keep-awake-card");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KeepAwakeCardContent* content = contentOf(this);
    // Each control acts on the controllers alone, through pointers that notice their end, on a
    // later turn of the main loop: an alert takes focus and the panel may close, so nothing of
    // this card or its controls may be needed once the alert is answered.
    const auto later = [](std::function<void()> work) {
        // The application object is the receiver, so the queued work still runs if the card is
        // deleted first. With the card as receiver, Qt would drop it.
        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
    };
    content->control()->onSelect = [keep = keepAwake_, wide = wideAwake_, this,
                                    later](OptionalAwakeMode mode) {
        // The presenter is copied at the moment of the click, while the card is certainly alive,
        // so the queued work never reaches back through this. A presenter set later applies from
        // the next click.
        later([keep, wide, mode, presenter = presenter_] { selectAwakeMode(mode, keep, wide, presenter); });
    };
    // Runs at once, as starting a duration asks no question here. The mode is read at the click
    // and not when the button was made, so the minutes go to the controller that is running now;
    // if neither runs, nothing happens.
    content->onChip = [keep = keepAwake_, wide = wideAwake_](qint64 minutes) {
        const OptionalAwakeMode mode = currentAwakeMode(wide && wide->active(), keep && keep->active());
        if (mode) startChip(*mode, minutes, keep, wide);
    };
    content->onInfo = [wide = wideAwake_, this, later] {
        later([wide, presenter = presenter_] { showSafetyNetInfo(wide, presenter); });
    };
    if (keepAwake_) connect(keepAwake_, &KeepAwake::changed, this, &KeepAwakeCard::refresh);
    if (wideAwake_) connect(wideAwake_, &WideAwake::changed, this, &KeepAwakeCard::refresh);
    refresh();
}

// Just stored: it doesn't repaint, and takes effect when the next refresh passes it to the
// segmented control.
void KeepAwakeCard::setPopoverOpen(bool open) {
    popoverOpen_ = open;
}

void KeepAwakeCard::setAlertPresenter(AwakeAlertPresenter presenter) {
    presenter_ = std::move(presenter);
}

// Rebuilds the whole state from the controllers on each call, so it can run at any time and in any
// order of signals. A missing controller counts as inactive.
void KeepAwakeCard::refresh() {
    const bool keepActive = keepAwake_ && keepAwake_->active();
    const bool wideActive = wideAwake_ && wideAwake_->active();
    CardState state;
    state.mode = currentAwakeMode(wideActive, keepActive);
    std::optional<Date> endsAt;
    // The controller needs no null test here or below: a mode is reported just when its controller
    // exists and is active.
    if (state.mode == AwakeMode::screen) endsAt = keepAwake_->endsAt();
    if (state.mode == AwakeMode::lidClosed) endsAt = wideAwake_->endsAt();
    state.subtitle = subtitle(state.mode, endsAt, wideActive && wideAwake_->startedByBackup(), &shortTime);
    if (state.mode) {
        state.chips = chipMinutes(*state.mode);
        const bool screen = *state.mode == AwakeMode::screen;
        const qint64 selected = screen ? keepAwake_->selectedMinutes() : wideAwake_->selectedMinutes();
        // Gives one flag per chip in the same order. In the lid-closed mode with 60 minutes
        // selected, the chips 0, 60, 120, 240 yield false, true, false, false.
        for (qint64 minutes : state.chips)
            state.chipsSelected.append(chipSelected(minutes, screen ? keepActive : wideActive, selected));
    }
    if (state.mode == AwakeMode::lidClosed) {
        // Without a control object the answer is no, so the card promises the weaker, present-only
        // protection.
        const bool clears = wideAwake_->control() && wideAwake_->control()->clearsUnattended();
        state.safety = safetyText(clears, temperatureText(wideAwake_->thermalCutoffC(), usesFahrenheit()),
                                  wideAwake_->batteryFloor());
    }
    KeepAwakeCardContent* content = contentOf(this);
    // The second argument asks for an animated change, which makes sense just while the card can
    // be seen.
    content->control()->setCurrent(state.mode, popoverOpen_ && isVisible());
    content->setState(state);
    // A new state changes the content's height even while the card is not on screen.
    if (layout()) layout()->invalidate();
    setAccessibleName(localized("Keep Awake"));
    // The sentence is painted and not a label widget, so assistive technology gets it through the
    // card's description.
    setAccessibleDescription(state.subtitle);
    updateGeometry();
}

// The lid-closed mode wins if both controllers are active, so the card shows a single mode.
OptionalAwakeMode KeepAwakeCard::currentAwakeMode(bool wideAwakeActive, bool keepAwakeActive) {
    if (wideAwakeActive) return AwakeMode::lidClosed;
    if (keepAwakeActive) return AwakeMode::screen;
    return std::nullopt;
}

// Each list begins with 0, which means no time limit. The values double as the minutes passed to
// start, so a selected chip is found by comparing with them.
QList<qint64> KeepAwakeCard::chipMinutes(AwakeMode mode) {
    if (mode == AwakeMode::screen) return {0, 30, 60, 120};
    return {0, 60, 120, 240};
}

QString KeepAwakeCard::chipLabel(qint64 minutes) {
    if (minutes == 0) return localized("Until off");
    // The division drops any remainder. The hour values offered, 60, 120 and 240, divide evenly
    // into 1h, 2h and 4h, but 90 would read 1h.
    if (minutes >= kMinutesPerHour) return localized("%lldh", {minutes / kMinutesPerHour});
    return localized("%lldm", {minutes});
}

// A controller running for a duration without a chip, say 45 minutes, leaves all chips unselected.
// The active test matters because a stopped controller's minutes must not mark a chip.
bool KeepAwakeCard::chipSelected(qint64 chipMinutes, bool controllerActive, qint64 selectedMinutes) {
    return controllerActive && selectedMinutes == chipMinutes;
}

DynamicColor KeepAwakeCard::tint(OptionalAwakeMode mode) {
    if (!mode) return SystemColors::secondaryLabel;
    return *mode == AwakeMode::screen ? Palette::awakeOrange : Palette::awakeIndigo;
}

// The order of the tests decides: a lid-closed run started by a backup names the backup even if an
// end time is set. The time function is called just when an end time is shown, and passing it in
// lets the wording be worked out apart from the locale.
QString KeepAwakeCard::subtitle(OptionalAwakeMode mode, std::optional<Date> endsAt, bool startedByBackup,
                                const std::function<QString(Date)>& time) {
    if (!mode) return localized("Keep the screen on, or run with the lid closed.");
    if (*mode == AwakeMode::lidClosed && startedByBackup) return localized("On until your backup finishes.");
    if (endsAt) return localized("On until %@.", {time(*endsAt)});
    return localized("On until you turn it off.");
}

QString KeepAwakeCard::shortTime(Date date) {
    return shortTimeText(date);
}

QString KeepAwakeCard::temperatureText(qint64 cutoffC, bool fahrenheit) {
    return formatTemperature(static_cast<double>(cutoffC), 1, fahrenheit);
}

// Both sentences take the temperature first and the percentage second. With 45.0 °C and 20 the
// first reads "Auto-off if it hits 45.0 °C or 20% — even in your bag."
QString KeepAwakeCard::safetyText(bool clearsUnattended, const QString& temperature, qint64 floorPercent) {
    if (clearsUnattended)
        return localized("Auto-off if it hits %@ or %lld%% — even in your bag.", {temperature, floorPercent});
    return localized("Auto-off at %@ or %lld%% when you’re back (present-only).",
                     {temperature, floorPercent});
}

QString KeepAwakeCard::safetyTooltip() {
    return localized("What is this, and how it stays safe");
}

QString KeepAwakeCard::presenceLine(bool clearsUnattended) {
    if (clearsUnattended) return localized("The safety net works even while you're away from your laptop.");
    return localized("The safety net is present-only: auto-off runs when you're back at your laptop.");
}

// The order of the buttons is a contract with showLidClosedSetup, which reads answer 0 as
// automatic and 1 as interactive. Reordering them here without changing it there would configure
// the wrong mode.
AwakeAlert KeepAwakeCard::setupAlert(const QString& temperature, qint64 floorPercent) {
    return {
        localized("Keep your laptop awake with the lid closed"),
        localized(
            "Your laptop keeps working with the lid shut — no external display needed. Brightwell watches "
            "the battery temperature and shuts it off automatically if it reaches %@ (a real risk in a "
            "sealed bag) or the battery drops to %lld%%. You can change both thresholds in Settings.\n\n"
            "This needs your permission once to control system sleep. Choose an option:\n\n• Protect me "
            "automatically — a one-time approval so the safety net can shut things off even while you’re "
            "away.\n• Ask me each time — an authentication prompt each time; nothing permanent is changed, "
            "but auto-off only works when you’re back.",
            {temperature, floorPercent}),
        {localized("Protect me automatically"), localized("Ask me each time"), localized("Cancel")}};
}

// The presence line fills the third placeholder, so the text describes the protection in force.
// The second button, answer 1, is the one showSafetyNetInfo follows to the setup question.
AwakeAlert KeepAwakeCard::safetyNetAlert(const QString& temperature, qint64 floorPercent,
                                         bool clearsUnattended) {
    return {
        localized("Keep working with the lid closed"),
        localized(
            "Your laptop keeps running with the lid shut — downloads, backups, a long build — no "
            "external display needed.\n\nBuilt-in safety net: Brightwell watches the battery and shuts this "
            "off automatically if the temperature reaches %@ (a real risk in a sealed bag) or the charge "
            "drops to %lld%%. %@\n\nYou can change both thresholds in Settings ▸ Wide Awake.",
            {temperature, floorPercent, presenceLine(clearsUnattended)}),
        {localized("Got it"), localized("Change protection…")}};
}

// Switches between the modes by stopping the other one before starting the chosen one. No mode
// means off, which stops the mode the card shows as running. Both controllers are required, even
// where just one would be started.
void KeepAwakeCard::selectAwakeMode(OptionalAwakeMode mode, KeepAwake* keepAwake, WideAwake* wideAwake,
                                    const AwakeAlertPresenter& presenter) {
    if (!keepAwake || !wideAwake) return;
    if (!mode) {
        const OptionalAwakeMode current = currentAwakeMode(wideAwake->active(), keepAwake->active());
        if (current == AwakeMode::lidClosed) wideAwake->stop(WideAwake::EndReason::user);
        if (current == AwakeMode::screen) keepAwake->stop();
        return;
    }
    if (*mode == AwakeMode::screen) {
        if (wideAwake->active()) wideAwake->stop(WideAwake::EndReason::user);
        // Zero minutes is the "Until off" duration, so a mode chosen on the switch starts untimed;
        // a chip can set a limit afterwards.
        keepAwake->start(0);
        return;
    }
    // The screen mode ends before the setup question is asked, so cancelling that question does
    // not bring it back.
    if (keepAwake->active()) keepAwake->stop();
    if (wideAwake->needsSetup()) {
        showLidClosedSetup(wideAwake, presenter);
        return;
    }
    wideAwake->start(0);
}

// Acts on the controller of the given mode alone; if that one is missing, the call does nothing.
void KeepAwakeCard::startChip(AwakeMode mode, qint64 minutes, KeepAwake* keepAwake, WideAwake* wideAwake) {
    if (mode == AwakeMode::screen && keepAwake) keepAwake->start(minutes);
    if (mode == AwakeMode::lidClosed && wideAwake) wideAwake->start(minutes);
}

void KeepAwakeCard::showLidClosedSetup(WideAwake* wideAwake, const AwakeAlertPresenter& presenter) {
    if (!wideAwake || !presenter) return;
    // Guards the controller across the alert. The texts' values are read before the alert opens,
    // so they are taken while the controller is known to exist.
    const QPointer<WideAwake> wide(wideAwake);
    const int answer = presenter(
        setupAlert(temperatureText(wide->thermalCutoffC(), usesFahrenheit()), wide->batteryFloor()));
    // The alert ran the event loop: the controller may be gone by now.
    if (!wide) return;
    // Stays empty for Cancel, answer 2, and for any other value, such as one for a dismissed
    // alert; then nothing is configured or started.
    std::optional<WideAwake::Mode> chosen;
    if (answer == 0) chosen = WideAwake::Mode::automatic;
    if (answer == 1) chosen = WideAwake::Mode::interactive;
    if (!chosen) return;
    // The mode starts just when configuring reports success, so a failed setup leaves it as it
    // was.
    if (wide->configure(*chosen)) wide->start(0);
}

void KeepAwakeCard::showSafetyNetInfo(WideAwake* wideAwake, const AwakeAlertPresenter& presenter) {
    if (!wideAwake || !presenter) return;
    const QPointer<WideAwake> wide(wideAwake);
    const bool clears = wide->control() && wide->control()->clearsUnattended();
    const int answer = presenter(safetyNetAlert(temperatureText(wide->thermalCutoffC(), usesFahrenheit()),
                                                wide->batteryFloor(), clears));
    // The pointer is tested again because the first alert has just run. A choice made in the setup
    // question also starts the lid-closed mode untimed, the same as on first use.
    if (answer == 1 && wide) showLidClosedSetup(wide, presenter);
}
