#pragma once

#include "ui/battery_ring.h"

#include <QString>
#include <QWidget>

#include <optional>

// The ring every row of the Devices tab and every cell of the devices card draws: a battery ring
// with the device's symbol in the middle. The view is as big as the ring plus room for the charging
// badge, which overhangs the ring's top trailing corner; its leading and bottom edges are the
// ring's. Hidden from assistive tools: its rows say what it shows.
class DeviceRingView : public QWidget {
    Q_OBJECT

public:
    DeviceRingView(const QString& symbol, std::optional<qint64> percent, bool charging, bool stale,
                   BatteryRing::Sizes sizes = BatteryRing::kDeviceRingSizes, QWidget* parent = nullptr);

    const BatteryRing& ring() const { return ring_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BatteryRing ring_;
};
