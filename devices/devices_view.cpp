#include "devices/devices_view.h"

QString DevicesView::accessorySymbol(const BTDevice& device) {
    switch (device.kind) {
        case BTDevice::Kind::watch:
            return QStringLiteral("applewatch");
        case BTDevice::Kind::keyboard:
            return QStringLiteral("keyboard");
        case BTDevice::Kind::mouse:
            return QStringLiteral("magicmouse");
        case BTDevice::Kind::trackpad:
            return QStringLiteral("trackpad");
        case BTDevice::Kind::other:
            return QStringLiteral("dot.radiowaves.left.and.right");
        case BTDevice::Kind::headphones:
            break;
    }
    const QString name = device.name.toLower();
    if (name.contains(QStringLiteral("airpods max"))) return QStringLiteral("airpodsmax");
    if (name.contains(QStringLiteral("airpods pro"))) return QStringLiteral("airpods.pro");
    if (name.contains(QStringLiteral("airpods"))) return QStringLiteral("airpods");
    if (name.contains(QStringLiteral("beats"))) return QStringLiteral("beats.headphones");
    return QStringLiteral("headphones");
}
