#include "platform/linux/tray_status_item.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A 22-px icon in a 28-px picture of the screen around it: the tray's ground, a neighbour's icon
// at one side, and the item's own picture inside, which must not count.
QImage around(const QColor& ground, const QColor& neighbour, const QColor& icon) {
    QImage image(28, 28, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 3, 28), neighbour);
    painter.fillRect(QRect(3, 3, 22, 22), icon);
    return image;
}

TEST(TrayStatusItemTest, TheGroundAroundTheIconTellsDarkFromLight) {
    const QRect icon(3, 3, 22, 22);
    struct Case {
        const char* name;
        QImage area;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"a dark tray", around(QColor(30, 30, 34), QColor(Qt::white), QColor(Qt::white)), true},
        {"a light tray", around(QColor(236, 236, 238), QColor(Qt::black), QColor(Qt::black)), false},
        {"a transparent tray", around(Qt::transparent, Qt::transparent, QColor(Qt::white)), std::nullopt},
        {"nothing around the icon", QImage(22, 22, QImage::Format_ARGB32), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect inside = c.area.width() == 22 ? QRect(0, 0, 22, 22) : icon;
        EXPECT_EQ(TrayStatusItem::groundIsDark(c.area, inside), c.dark);
    }
}

}  // namespace
