#pragma once

#include "battery/battery_snapshot.h"
#include "ui/card_background.h"
#include "ui/dynamic_color.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class StatRow;

// The card's sizes, in points.
struct BatteryDetailsCardMetrics {
    double cornerRadius = 14;
    double horizontalPadding = 14;
    double verticalPadding = 12;
    double spacing = 9;
    double headerSpacing = 7;
    double heartPixelSize = 11;
    double capsuleHorizontalPadding = 8;
    double capsuleVerticalPadding = 3;
    double capsuleOpacity = 0.14;
    double chevronGap = 2;
    double tileValuePixelSize = 19;
    double tileSpacing = 2;
    double separatorWidth = 1;
    double separatorHeight = 30;
    double separatorOpacity = 0.22;
    double separatorTrailing = 12;
    double dividerOpacity = 0.5;
    double rowSpacing = 7;
};

// The battery details card of the Mac tab: a clickable health line, three figures (health,
// cycles, full charge) and, expanded, six detail rows. The Mac tab keeps whether it is expanded.
class BatteryDetailsCard : public CardBackground {
    Q_OBJECT

public:
    using Metrics = BatteryDetailsCardMetrics;

    struct Row {
        QString label;
        QString value;

        bool operator==(const Row&) const = default;
    };
    struct Tile {
        QString label;
        QString value;
        DynamicColor color;

        bool operator==(const Tile&) const = default;
    };

    static constexpr double kHealthyPercent = 80;
    // The identifier the card carries; expanding asks the panel to bring it into view.
    static constexpr const char* kIdentifier = "batteryDetailsEnd";

    explicit BatteryDetailsCard(QWidget* parent = nullptr);

    void setSnapshot(const std::optional<BatterySnapshot>& snapshot);
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    // Runs when the header is pressed.
    std::function<void()> onToggle;

    // --- The rules, on given values ---
    // Absent without a reading or when the battery's health cannot be known.
    static std::optional<qint64> health(const std::optional<BatterySnapshot>& snapshot);
    // Green from 80, amber below; the secondary colour for a health that is not known.
    static DynamicColor healthColor(std::optional<qint64> health);
    // Amber only for a reading whose health is below 80; secondary for one whose health is unknown.
    static DynamicColor conditionColor(const std::optional<BatterySnapshot>& snapshot);
    static QString conditionText(const std::optional<BatterySnapshot>& snapshot);
    static QList<Tile> tiles(const std::optional<BatterySnapshot>& snapshot);
    static QList<Row> rows(const std::optional<BatterySnapshot>& snapshot);

private:
    void refresh();

    std::optional<BatterySnapshot> snapshot_;
    bool expanded_ = false;
};
