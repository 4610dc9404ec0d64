/*
 * Shows the battery's health as a card: a clickable header line, three figures, and a list of rows
 * that appears only when expanded. setSnapshot and setExpanded store the new state, and refresh
 * pushes all of it into the child widgets, which keep no state of their own beyond what it gives
 * them. The static functions turn an optional snapshot into texts and colours and accept a missing
 * one, so the card can be filled before the first reading. A click on the header only calls
 * onToggle; the card opens or closes when setExpanded is called.
 */
#include "tabs/battery_details_card.h"

#include "battery/formatting.h"
#include "platform/localization.h"
#include "tabs/mac_tab_style.h"
#include "ui/control_colors.h"
#include "ui/keyboard_button.h"
#include "ui/palette.h"
#include "ui/stat_row.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using namespace MacTabStyle;

const BatteryDetailsCardMetrics kMetrics;
constexpr double kSymbolToFont = 0.9;
constexpr double kQuarterTurn = 90;
// The smallest scale for a tile's figure; a figure still too wide at this scale runs past its
// tile.
constexpr double kLeastTileScale = 0.75;

QFont headerFont() {
    return styleFont(kCallout, QFont::DemiBold);
}
QFont capsuleFont() {
    return styleFont(kCaption, QFont::DemiBold);
}
QFont tileValueFont() {
    return styleFont(kMetrics.tileValuePixelSize, QFont::DemiBold);
}
QFont tileLabelFont() {
    return styleFont(kCaption);
}

// Zero and negative capacities count as unknown, which lets callers pass 0 when there is no
// snapshot. 4382 becomes "4382 mAh", without digit grouping.
QString mAh(qint64 value) {
    return value > 0 ? QString::number(value) + QStringLiteral(" mAh") : unknownValueText();
}

// The health line, a button that shows or hides the details: heart, "Battery health", the
// condition capsule and the chevron.
class DetailsHeader : public KeyboardButton {
public:
    // This title is not what appears on screen: paintEvent draws "Battery health" itself.
    DetailsHeader() : KeyboardButton(localized("Battery details")) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        // Reached with Tab only, so a mouse click does not move the focus here.
        setFocusPolicy(Qt::TabFocus);
    }
    // Plain fields that refresh sets from outside. Setting them repaints nothing, so an update()
    // has to follow.
    std::optional<BatterySnapshot> snapshot;
    bool expanded = false;

    // A width of 0 leaves the width to the column, with the expanding policy filling it. The
    // height is that of the taller of the title line and the capsule with its padding, rounded up.
    QSize sizeHint() const override {
        const double capsule = lineHeight(capsuleFont()) + 2 * kMetrics.capsuleVerticalPadding;
        return {0, static_cast<int>(std::ceil(std::max(lineHeight(headerFont()), capsule)))};
    }

protected:
    // Lays the line out from both ends: heart and title from the left, chevron and capsule from
    // the right, each centred on the same middle line.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const Appearance look = ViewAppearance::of(this);
        if (showsFocusRing()) paintFocusRing(painter);
        const double centre = height() / 2.0;
        const auto health = BatteryDetailsCard::health(snapshot);

        const QSizeF heart =
            Symbols::size(QStringLiteral("heart.fill"), kMetrics.heartPixelSize * kSymbolToFont);
        Symbols::draw(painter, QStringLiteral("heart.fill"),
                      QRectF(QPointF(0, centre - heart.height() / 2), heart),
                      BatteryDetailsCard::healthColor(health).resolve(look));
        const double titleLeft = heart.width() + kMetrics.headerSpacing;
        drawLine(painter, headerFont(), titleLeft, centre - lineHeight(headerFont()) / 2,
                 localized("Battery health"), SystemColors::label.resolve(look));

        // From the right: the chevron, then the capsule.
        const QSizeF chevron = Symbols::size(QStringLiteral("chevron.right"), kCaption * kSymbolToFont * 0.8);
        // A square with the chevron's longer side holds it both upright and turned, so toggling
        // does not shift the capsule. A 5 by 9 symbol gets a 9 by 9 box.
        const double side = std::max(chevron.width(), chevron.height());
        const QRectF chevronBox(width() - side, centre - side / 2, side, side);
        painter.save();
        // Moving the origin to the box's centre first makes the rotation turn the chevron in
        // place; the symbol is then drawn centred on that origin. A positive quarter turn is
        // clockwise, so the right-pointing chevron points down when expanded.
        painter.translate(chevronBox.center());
        if (expanded) painter.rotate(kQuarterTurn);
        Symbols::draw(painter, QStringLiteral("chevron.right"),
                      QRectF(QPointF(-chevron.width() / 2, -chevron.height() / 2), chevron),
                      SystemColors::secondaryLabel.resolve(look));
        // Has to come before the capsule, which is placed in the widget's own coordinates.
        painter.restore();

        const QString condition = BatteryDetailsCard::conditionText(snapshot);
        const QColor tint = BatteryDetailsCard::conditionColor(snapshot).resolve(look);
        const double capsuleWidth =
            textWidth(capsuleFont(), condition) + 2 * kMetrics.capsuleHorizontalPadding;
        const double capsuleHeight = lineHeight(capsuleFont()) + 2 * kMetrics.capsuleVerticalPadding;
        // The capsule's right edge is fixed by the chevron, so a longer condition text grows it to
        // the left.
        const QRectF capsule(chevronBox.left() - kMetrics.chevronGap - kMetrics.headerSpacing - capsuleWidth,
                             centre - capsuleHeight / 2, capsuleWidth, capsuleHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(tint, kMetrics.capsuleOpacity));
        // Half the height as the corner radius gives the capsule fully round ends.
        painter.drawRoundedRect(capsule, capsuleHeight / 2, capsuleHeight / 2);
        drawLine(painter, capsuleFont(), capsule.left() + kMetrics.capsuleHorizontalPadding,
                 capsule.top() + kMetrics.capsuleVerticalPadding, condition, tint);
    }

private:
    // Around the whole line, inside its own rectangle.
    void paintFocusRing(QPainter& painter) const {
        // Half the ring's width, so that the stroke stays inside the widget and is not clipped at
        // its edges.
        constexpr double kInset = PaintedControlButton::kRingWidth / 2;
        painter.setPen(QPen(ControlColors::focusRing.resolve(ViewAppearance::of(this)),
                            PaintedControlButton::kRingWidth));
        painter.setBrush(Qt::NoBrush);
        const double radius = height() / 2.0 - kInset;
        painter.drawRoundedRect(QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset), radius, radius);
    }
};

// The three figures with a separator after the first and the second.
class DetailTiles : public QWidget {
public:
    DetailTiles() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }
    // Set by refresh, which also calls update(); paintEvent shares the width equally among however
    // many there are.
    QList<BatteryDetailsCard::Tile> tiles;

    QSize sizeHint() const override {
        const double texts = lineHeight(tileValueFont()) + kMetrics.tileSpacing + lineHeight(tileLabelFont());
        return {0, static_cast<int>(std::ceil(std::max(texts, kMetrics.separatorHeight)))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const Appearance look = ViewAppearance::of(this);
        const qsizetype count = tiles.size();
        // Without this, the division by count below would divide by zero.
        if (count == 0) return;
        const double separators =
            static_cast<double>(count - 1) * (kMetrics.separatorWidth + kMetrics.separatorTrailing);
        // What the separators leave, in equal parts: at a width of 300, with two separators taking
        // 10 each including their trailing space, each of three tiles gets 280 / 3, about 93.3.
        const double tileWidth = (width() - separators) / static_cast<double>(count);
        const double textsHeight =
            lineHeight(tileValueFont()) + kMetrics.tileSpacing + lineHeight(tileLabelFont());
        const double top = (height() - textsHeight) / 2;
        double x = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const BatteryDetailsCard::Tile& tile = tiles[i];
            QFont value = tileValueFont();
            // Measured at the full font size, then shrunk only if too wide. In a tile 80 wide, a
            // figure of 100 is scaled by 0.8, while one of 200 would need 0.4 and stops at 0.75.
            // The check for a positive width protects the division when the card is so narrow that
            // tileWidth is negative.
            const double natural = TabularText::width(value, tile.value);
            if (natural > tileWidth && natural > 0) {
                value.setPixelSize(static_cast<int>(std::floor(
                    kMetrics.tileValuePixelSize * std::max(kLeastTileScale, tileWidth / natural))));
            }
            painter.setPen(tile.color.resolve(look));
            // The baseline comes from the full-size font even for a shrunk figure, so all figures
            // stand on one line and the labels below keep their place.
            TabularText::draw(painter, value, QPointF(x, top + QFontMetricsF(tileValueFont()).ascent()),
                              tile.value);
            drawLine(painter, tileLabelFont(), x, top + lineHeight(tileValueFont()) + kMetrics.tileSpacing,
                     tile.label, SystemColors::secondaryLabel.resolve(look));
            x += tileWidth;
            // No separator after the last tile. The line starts right where the tile ends, and its
            // trailing space then sets off the next tile.
            if (i + 1 < count) {
                painter.fillRect(
                    QRectF(x, (height() - kMetrics.separatorHeight) / 2, kMetrics.separatorWidth,
                           kMetrics.separatorHeight),
                    withOpacity(SystemColors::secondaryLabel.resolve(look), kMetrics.separatorOpacity));
                x += kMetrics.separatorWidth + kMetrics.separatorTrailing;
            }
        }
    }
};

// A line one pixel high across the card, between the figures and the rows; refresh hides it
// together with the rows.
class Divider : public QWidget {
public:
    Divider() {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(SystemColors::separator.resolve(ViewAppearance::of(this)),
                                             kMetrics.dividerOpacity));
    }
};

// The card's inner column. It exposes its parts as public pointers for refresh to fill; the
// widgets belong to their Qt parents, and these pointers do not own them.
class DetailsContent : public QWidget {
public:
    DetailsContent() {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* column = new QVBoxLayout(this);
        const int h = static_cast<int>(kMetrics.horizontalPadding);
        const int v = static_cast<int>(kMetrics.verticalPadding);
        column->setContentsMargins(h, v, h, v);
        column->setSpacing(static_cast<int>(kMetrics.spacing));
        header = new DetailsHeader;
        header->setObjectName("battery-details-header");
        tiles = new DetailTiles;
        divider = new Divider;
        rows = new QWidget;
        rows->setObjectName("battery-details-rows");
        auto* rowColumn = new QVBoxLayout(rows);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(static_cast<int>(kMetrics.rowSpacing));
        // The parts were created without a parent; adding them to the column's layout makes this
        // widget their parent and owner.
        for (QWidget* part : std::initializer_list<QWidget*>{header, tiles, divider, rows})
            column->addWidget(part);
    }

    // Rebuilds the rows only when their number changes and otherwise replaces just the values. The
    // labels of existing rows are not touched, so a list of the same length must carry the same
    // labels in the same order, as BatteryDetailsCard::rows does.
    void setRows(const QList<BatteryDetailsCard::Row>& values) {
        auto* rowColumn = static_cast<QVBoxLayout*>(rows->layout());
        if (statRows.size() != values.size()) {
            // Deleting a row widget also takes it out of the layout; the pointers left in statRows
            // are then cleared before new ones are added.
            for (StatRow* row : statRows) delete row;
            statRows.clear();
            for (const BatteryDetailsCard::Row& value : values) {
                auto* row = new StatRow(value.label, value.value, SystemColors::label, rows);
                rowColumn->addWidget(row);
                statRows.append(row);
            }
            return;
        }
        for (qsizetype i = 0; i < values.size(); ++i) statRows[i]->setValue(values[i].value);
    }

    DetailsHeader* header;
    DetailTiles* tiles;
    Divider* divider;
    QWidget* rows;
    QList<StatRow*> statRows;
};

// The cast holds because the constructor gives CardBackground a DetailsContent; a different
// content widget there would make it invalid.
DetailsContent* contentOf(const BatteryDetailsCard* card) {
    return static_cast<DetailsContent*>(card->content());
}

}  // namespace

BatteryDetailsCard::BatteryDetailsCard(QWidget* parent)
    : CardBackground(new DetailsContent, BatteryDetailsCardMetrics{}.cornerRadius, parent) {
    setObjectName(kIdentifier);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // expanded_ is not flipped here. Whoever sets onToggle decides, and calls setExpanded to make
    // the change visible.
    connect(contentOf(this)->header, &QAbstractButton::clicked, this, [this] {
        if (onToggle) onToggle();
    });
    // Fills the card before any snapshot has come, so it starts with its placeholder texts,
    // collapsed or expanded as expanded_ says.
    refresh();
}

void BatteryDetailsCard::setSnapshot(const std::optional<BatterySnapshot>& snapshot) {
    snapshot_ = snapshot;
    refresh();
}

// An unchanged state returns early and spares the relayout that refresh brings.
void BatteryDetailsCard::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    refresh();
}

// Brings every child in line with snapshot_ and expanded_. The order matters at the end:
// visibility first, then the invalidated layouts, then updateGeometry, so that the parent asks for
// a size that already counts the rows shown or hidden.
void BatteryDetailsCard::refresh() {
    DetailsContent* content = contentOf(this);
    content->header->snapshot = snapshot_;
    content->header->expanded = expanded_;
    content->header->setAccessibleDescription(expanded_ ? localized("Expanded") : localized("Collapsed"));
    content->tiles->tiles = tiles(snapshot_);
    content->setRows(rows(snapshot_));
    content->divider->setVisible(expanded_);
    content->rows->setVisible(expanded_);
    // Rows shown or hidden while the card is not on screen change no layout by themselves.
    content->layout()->invalidate();
    // The card's own layout keeps a size computed from the content's, so both are invalidated, the
    // inner one first.
    if (layout()) layout()->invalidate();
    // Header and tiles paint from plain fields, which do not trigger a repaint when assigned.
    content->header->update();
    content->tiles->update();
    // Gathers the tiles as "label: value" for the accessible description, which begins with the
    // condition and so gives in words what the header and tiles only paint.
    QStringList words;
    for (const Tile& tile : content->tiles->tiles)
        words.append(tile.label + QStringLiteral(": ") + tile.value);
    setAccessibleName(localized("Battery health"));
    setAccessibleDescription(conditionText(snapshot_) + QStringLiteral(", ") +
                             words.join(QStringLiteral(", ")));
    updateGeometry();
}

// None stands for two cases alike: no snapshot at all, and a snapshot that cannot give a
// percentage.
std::optional<qint64> BatteryDetailsCard::health(const std::optional<BatterySnapshot>& snapshot) {
    return snapshot ? snapshot->healthPercent() : std::nullopt;
}

// The limit itself counts as healthy: exactly kHealthyPercent is green, one percent less is amber.
DynamicColor BatteryDetailsCard::healthColor(std::optional<qint64> health) {
    if (!health) return SystemColors::secondaryLabel;
    return *health >= kHealthyPercent ? Palette::goodGreen : Palette::warnAmber;
}

// With a snapshot this gives the same colour as healthColor, including the secondary one when the
// health is unknown. Only without a snapshot do the two differ: green here, secondary there.
DynamicColor BatteryDetailsCard::conditionColor(const std::optional<BatterySnapshot>& snapshot) {
    if (!snapshot) return Palette::goodGreen;
    const std::optional<qint64> known = health(snapshot);
    if (!known) return SystemColors::secondaryLabel;
    return *known < kHealthyPercent ? Palette::warnAmber : Palette::goodGreen;
}

// The text comes from the snapshot's own condition, while the capsule's tint follows the health
// percentage, so the two are decided separately.
QString BatteryDetailsCard::conditionText(const std::optional<BatterySnapshot>& snapshot) {
    return snapshot ? snapshot->condition() : unknownValueText();
}

// Returns three tiles in a fixed order whether or not there is a snapshot, so the card keeps its
// shape while figures are unknown.
QList<BatteryDetailsCard::Tile> BatteryDetailsCard::tiles(const std::optional<BatterySnapshot>& snapshot) {
    const std::optional<qint64> h = health(snapshot);
    return {
        {localized("Health"), formatPercent(h), healthColor(h)},
        {localized("Cycles"), formatCount(snapshot ? snapshot->cycleCount : std::nullopt),
         SystemColors::label},
        {localized("Full charge"), mAh(snapshot ? snapshot->currentMaxCapacitymAh : 0), SystemColors::label}};
}

// Returns the same six labels in the same order for every input; setRows depends on this when it
// updates values in place.
QList<BatteryDetailsCard::Row> BatteryDetailsCard::rows(const std::optional<BatterySnapshot>& s) {
    // Stays unknown for a charge of zero or less, even if a percentage is there. Otherwise 3000
    // mAh at 62 percent reads "3000 mAh (62%)" in the untranslated form.
    QString charge = unknownValueText();
    if (s && s->currentChargemAh > 0)
        charge = localized("%lld mAh (%lld%%)", {s->currentChargemAh, s->percent});
    // An adapter's own summary comes first; without one, the plugged-in flag decides between
    // "Connected" and "Not connected". The unknown text remains only when there is no snapshot.
    QString adapter = unknownValueText();
    if (s) {
        if (s->adapter) {
            adapter = s->adapter->summary();
        } else {
            adapter = s->isPluggedIn ? localized("Connected") : localized("Not connected");
        }
    }
    // Low Power Mode reads "Off" without a snapshot, where the other rows show the unknown text.
    return {{localized("Current charge"), charge},
            {localized("Design capacity"), mAh(s ? s->designCapacitymAh : 0)},
            {localized("Power adapter"), adapter},
            {localized("Low Power Mode"), s && s->isLowPowerMode ? localized("On") : localized("Off")},
            {localized("Battery gauge"), s && s->gaugeName ? *s->gaugeName : unknownValueText()},
            {localized("Serial"), s && s->serial ? *s->serial : unknownValueText()}};
}
