#pragma once

#include "devices/devices_overview_card.h"
#include "platform/clock.h"
#include "ui/card_background.h"

#include <QList>

#include <functional>

class PaintedControlButton;
class QHBoxLayout;

// The Mac tab's compact card of the user's other devices: the header "Your devices" with a "+N"
// badge while more than four are known and a chevron, over one row of up to four rings with their
// percent. One or two devices keep a third of the row each. A click anywhere on it opens the Devices
// tab (by default through the in-process notification the panel answers), on the next turn of the
// main loop, so the card's owner may replace it in answer.
class DevicesOverviewCardView : public CardBackground {
    Q_OBJECT

public:
    static constexpr double kCornerRadius = 12;
    static constexpr double kPadding = 12;
    static constexpr double kSpacing = 10;  // between the header and the row
    static constexpr double kHeaderSpacing = 6;
    static constexpr double kCellSpacing = 5;  // between a ring and its percent
    static constexpr double kBadgeHorizontalPadding = 7;
    static constexpr double kBadgeVerticalPadding = 2;

    using Item = DevicesOverviewCard::Item;

    // Without `open` a click posts the Devices tab's notification.
    DevicesOverviewCardView(const QList<Item>& items, std::function<void()> open = {},
                            const Clock& clock = Clock::system(), QWidget* parent = nullptr);

    const QList<Item>& items() const { return items_; }
    void setItems(const QList<Item>& items);
    // Asks the panel for its Devices tab.
    static void postOpenDevicesTab();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillRow();
    void openDevicesTab();

    QList<Item> items_;
    std::function<void()> open_;
    const Clock& clock_;
    QWidget* header_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    PaintedControlButton* opener_ = nullptr;
};
