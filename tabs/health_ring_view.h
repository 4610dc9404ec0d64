#pragma once

#include <QWidget>

#include <optional>

// A battery health percentage as a circular gauge with the number in its centre, 84 × 84 pt; an
// unknown health leaves the ring empty and reads "—".
class HealthRingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSizePoints = 84;

    explicit HealthRingView(std::optional<qint64> healthPercent, QWidget* parent = nullptr);

    std::optional<qint64> healthPercent() const { return healthPercent_; }

    // The share of the ring filled: the health over 100, from 0 to 1.
    static double fillFraction(qint64 healthPercent);
    static QColor bandColor(qint64 healthPercent);

    QSize sizeHint() const override { return {kSizePoints, kSizePoints}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qint64> healthPercent_;
    double shownFraction_ = 0;
};
