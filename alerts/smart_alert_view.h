#pragma once

#include "settings/smart_alert.h"

#include <QMarginsF>
#include <QWidget>

struct SmartAlertViewMetrics {
    double cornerRadius = 30;
    QMarginsF shadowRoom{48, 32, 48, 72};
};

// A card on its own with the island's look (the dark glass, its corner and the expanded island's
// shadows), for pictures of the cards. Room is left around the card for its shadows.
class SmartAlertView : public QWidget {
    Q_OBJECT

public:
    using Metrics = SmartAlertViewMetrics;

    SmartAlertView(const SmartAlert& alert, double fill, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // Where the card lies in the view.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SmartAlert alert_;
    double fill_;
    Metrics metrics_;
};
