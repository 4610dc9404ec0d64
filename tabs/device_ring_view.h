#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// The ring every row of the Devices tab and every cell of the devices card draws: a battery ring
// with the device's symbol in the middle. Hidden from assistive tools; its rows say what it shows.
class DeviceRingView : public QWidget {
    Q_OBJECT

public:
    // The ring's outer side, its line, the symbol's size and the charging badge's diameter.
    struct Dimensions {
        double size = 46;
        double line = 3.8;
        double glyph = 19;
        double badge = 17;
    };
    // The devices card's cells draw it a little smaller.
    static constexpr Dimensions kCardCell{44, 3.6, 18, 16};

    DeviceRingView(const QString& symbol, std::optional<qint64> percent, bool charging, bool stale,
                   QWidget* parent = nullptr);
    DeviceRingView(const QString& symbol, std::optional<qint64> percent, bool charging, bool stale,
                   Dimensions dimensions, QWidget* parent = nullptr);
    const Dimensions& dimensions() const { return dimensions_; }

    QString symbol() const { return symbol_; }
    std::optional<qint64> percent() const { return percent_; }
    bool isCharging() const { return charging_; }
    bool isStale() const { return stale_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    std::optional<qint64> percent_;
    bool charging_;
    bool stale_;
    Dimensions dimensions_;
};
