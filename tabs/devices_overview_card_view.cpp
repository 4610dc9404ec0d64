/*
 * Draws a card with a header and a row of device cells, all covered by one button. Devices come in
 * through setItems, which updates the header's badge and the accessible texts and then rebuilds
 * the row from scratch. A click goes to openDevicesTab, which queues either the callback given at
 * construction or a notification. Since the button receives the pointer in place of the cells, an
 * event filter on it looks up the cell's tooltip.
 */
#include "tabs/devices_overview_card_view.h"

#include "platform/localization.h"
#include "platform/notification_center.h"
#include "tabs/devices_tab_parts.h"
#include "ui/battery_ring.h"
#include "ui/interface_font.h"
#include "ui/keyboard_button.h"
#include "ui/kept_text.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kCalloutPixelSize = 12;
constexpr double kCaptionPixelSize = 10;
constexpr double kChevronPixelSize = 10;
// The badge's capsule: the primary colour at this opacity.
constexpr double kBadgeFillOpacity = 0.08;
// A filler column is at most this high.
constexpr int kFillerHeight = 1;

// Rounds up, so a fractional text height is not clipped by a whole-pixel widget.
int ceilInt(double value) {
    return static_cast<int>(std::ceil(value));
}

QFont titleFont() {
    return interfaceFont(kCalloutPixelSize, QFont::DemiBold);
}

QFont captionSemibold() {
    return interfaceFont(kCaptionPixelSize, QFont::DemiBold);
}

// "Your devices", the "+N" badge while devices are left off, and the chevron.
class OverviewHeader : public QWidget {
public:
    explicit OverviewHeader(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName("devices-card-header");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // A repaint is enough, because sizeHint makes room for the badge whether or not there is one.
    void setBadge(std::optional<QString> badge) {
        badge_ = std::move(badge);
        update();
    }
    const std::optional<QString>& badge() const { return badge_; }

    QSize sizeHint() const override {
        const double text = QFontMetricsF(titleFont()).height();
        const double badge =
            QFontMetricsF(captionSemibold()).height() + 2 * DevicesOverviewCardView::kBadgeVerticalPadding;
        // The width is only a token, since the expanding policy lets the layout stretch the
        // header. The height fits the taller of title and badge, so the card does not jump when
        // the badge comes or goes.
        return {1, ceilInt(std::max(text, badge))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const Appearance look = ViewAppearance::of(this);
        const QFont title = titleFont();
        const QFontMetricsF titleMetrics(title);
        painter.setPen(SystemColors::label.resolve(look));
        // Text is placed by its baseline: the line box is centred, then the ascent is added. In a
        // height of 16, a font 14 high with an ascent of 11 gets its baseline at 12.
        KeptText::draw(painter, title, QPointF(0, (height() - titleMetrics.height()) / 2 + titleMetrics.ascent()),
                       localized("Your devices"));

        const QColor secondary = SystemColors::secondaryLabel.resolve(look);
        const QString chevron = QStringLiteral("chevron.right");
        const QSizeF chevronSize = Symbols::size(chevron, kChevronPixelSize);
        // Drawing runs from the right edge inward, and `right` holds the left edge of the part
        // placed last.
        double right = width() - chevronSize.width();
        Symbols::draw(painter, chevron,
                      QRectF(QPointF(right, (height() - chevronSize.height()) / 2), chevronSize), secondary);
        if (!badge_) return;
        const QFont font = captionSemibold();
        const QFontMetricsF metrics(font);
        const double textWidth = TabularText::width(font, *badge_);
        const QSizeF capsule(textWidth + 2 * DevicesOverviewCardView::kBadgeHorizontalPadding,
                             metrics.height() + 2 * DevicesOverviewCardView::kBadgeVerticalPadding);
        // Moves past the gap and the capsule's full width, giving the badge's left edge beside the
        // chevron.
        right -= DevicesOverviewCardView::kHeaderSpacing + capsule.width();
        const QRectF box(QPointF(right, (height() - capsule.height()) / 2), capsule);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(SystemColors::label.resolve(look), kBadgeFillOpacity));
        // A radius of half the height rounds the ends into semicircles.
        painter.drawRoundedRect(box, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(secondary);
        TabularText::draw(
            painter, font,
            QPointF(box.left() + DevicesOverviewCardView::kBadgeHorizontalPadding,
                    box.top() + DevicesOverviewCardView::kBadgeVerticalPadding + metrics.ascent()),
            *badge_);
    }

private:
    std::optional<QString> badge_;
};

// One device: its ring and its percent, an equal share of the row wide.
QWidget* overviewCell(const DevicesOverviewCard::Item& item, Date now) {
    // Created without a parent; the row's layout gives it one when fillRow adds it.
    auto* cell = new QWidget;
    cell->setObjectName("devices-card-cell");
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    // The ring's view keeps room for the charging badge on every side, so the ring stays centred
    // over its percent; the room below it counts toward the spacing.
    auto* ring = new BatteryRingView(
        BatteryRing{item.symbol, item.percent, item.charging, false, BatteryRing::kDevicesCardSizes});
    ring->setObjectName("devices-card-ring");
    // The ring's own margin is taken off the gap: a spacing of 5 with a margin of 3 leaves 2. It
    // is held at zero because a negative spacing makes Qt fall back to the style's default.
    column->setSpacing(
        static_cast<int>(std::lround(std::max(0.0, DevicesOverviewCardView::kCellSpacing - ring->margin()))));
    column->addWidget(ring, 0, Qt::AlignHCenter);
    auto* percent = new DeviceText(DevicesOverviewCard::cellText(item), captionSemibold(),
                                   levelToneColor(DevicesOverviewCard::cellTone(item, now)));
    percent->setTabular(true);
    percent->setObjectName("devices-card-percent");
    column->addWidget(percent, 0, Qt::AlignHCenter);
    // The cell does not show this itself, as the button lies over it; eventFilter reads it from
    // here.
    cell->setToolTip(plainToolTip(DevicesOverviewCard::cellToolTip(item, now)));
    cell->setAccessibleName(DevicesOverviewCard::cellAccessibleName(item));
    return cell;
}

}  // namespace

DevicesOverviewCardView::DevicesOverviewCardView(const QList<Item>& items, std::function<void()> open,
                                                 const Clock& clock, QWidget* parent)
    : CardBackground(new QWidget, kCornerRadius, parent), open_(std::move(open)), clock_(clock) {
    setObjectName("devices-card");
    setAccessibleName(localized("Your devices"));
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(static_cast<int>(kSpacing));
    header_ = new OverviewHeader;
    column->addWidget(header_);
    auto* rowHost = new QWidget;
    row_ = new QHBoxLayout(rowHost);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    column->addWidget(rowHost);
    // The whole card is one button over its content: a click, or Space or Return once Tab has
    // reached it, opens the Devices tab.
    opener_ = PaintedControlButton::inPanel(localized("Your devices"), this);
    opener_->setObjectName("devices-card-open");
    connect(opener_, &QAbstractButton::clicked, this, &DevicesOverviewCardView::openDevicesTab);
    // The filter sees the button's events before the button does, which eventFilter needs for the
    // tooltips.
    opener_->installEventFilter(this);
    // Comes last because setItems uses the header, the row and the button made above.
    setItems(items);
}

void DevicesOverviewCardView::setItems(const QList<Item>& items) {
    items_ = items;
    // The cast is unchecked and relies on the constructor having made header_ as an
    // OverviewHeader.
    static_cast<OverviewHeader*>(header_)->setBadge(DevicesOverviewCard::badgeText(items.size()));
    setAccessibleDescription(DevicesOverviewCard::accessibilityHint(items.size()));
    // The button is what takes the keyboard focus, so it carries the same description as the card.
    opener_->setAccessibleDescription(accessibleDescription());
    fillRow();
}

void DevicesOverviewCardView::fillRow() {
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The widget leaves the card at once, while deleteLater keeps it alive until the event loop
    // runs again, in case one of its events is still being handled.
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // Read once, so every cell judges its device's age against the same moment.
    const Date now = clock_.now();
    // Equal stretch factors give the cells equal shares of the width.
    for (const Item& item : DevicesOverviewCard::visibleItems(items_))
        row_->addWidget(overviewCell(item, now), 1, Qt::AlignTop);
    // Fillers take up shares as cells do, so a few devices do not spread over the whole row: three
    // devices with two fillers get a fifth of it each, not a third.
    for (qsizetype filler = 0; filler < DevicesOverviewCard::fillerCount(items_.size()); ++filler) {
        auto* column = new QWidget;
        column->setObjectName("devices-card-filler");
        column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->setMaximumHeight(kFillerHeight);
        row_->addWidget(column, 1, Qt::AlignTop);
    }
}

// Uses nothing of a card, so the queued call can run it after the card is gone.
void DevicesOverviewCardView::postOpenDevicesTab() {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(DevicesOverviewCard::kOpenDevicesTab));
}

void DevicesOverviewCardView::resizeEvent(QResizeEvent* event) {
    CardBackground::resizeEvent(event);
    // The button is outside the content's layout, so it has to be fitted to the card again at each
    // resize.
    opener_->placeInside(QRectF(rect()), kCornerRadius);
}

// The button lies over the cells: their tooltips (a device's full name) show through it.
bool DevicesOverviewCardView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != opener_ || event->type() != QEvent::ToolTip)
        return CardBackground::eventFilter(watched, event);
    auto* help = static_cast<QHelpEvent*>(event);
    // Searching from the content leaves the button out of the search. The result is null where no
    // child lies under the pointer.
    const QWidget* under = content()->childAt(content()->mapFromGlobal(help->globalPos()));
    // The pointer is usually over a ring or a percent, which have no tooltip of their own, so the
    // search climbs to the cell that has one and goes no higher than the content.
    while (under != nullptr && under->toolTip().isEmpty() && under != content())
        under = under->parentWidget();
    if (under != nullptr && !under->toolTip().isEmpty()) {
        QToolTip::showText(help->globalPos(), under->toolTip(), opener_);
    } else {
        // Takes down the tooltip of a cell the pointer has left for a gap or the header.
        QToolTip::hideText();
    }
    // Ends the event here, so the button does not go on to handle it with its own, different
    // tooltip.
    return true;
}

// The call is queued on the application object and holds its own copy of open_. Queued on the
// card, it would be dropped if the card were deleted first.
void DevicesOverviewCardView::openDevicesTab() {
    // On the next turn of the main loop: whoever answers may rebuild (and delete) this card.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [open = open_] {
            // A card made without a callback announces the request through the notification center
            // instead.
            if (open) {
                open();
            } else {
                postOpenDevicesTab();
            }
        },
        Qt::QueuedConnection);
}
