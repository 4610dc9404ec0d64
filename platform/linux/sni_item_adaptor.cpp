/*
 * Publishes a status icon over D-Bus in the StatusNotifierItem protocol. Images are turned into
 * the protocol's byte layout and back, and the stream operators carry pictures and tooltips across
 * the bus once registerTypes() has run. A new icon, tooltip, label or visibility is stored before
 * its signal goes out, so a host that answers by reading the property gets the new value. Clicks
 * reported by the host come out as activationRequested.
 */
#include "platform/linux/sni_item_adaptor.h"

#include "platform/linux/sni_menu_adaptor.h"

#include <QDBusMetaType>
#include <QtEndian>

// The order of the fields makes the D-Bus struct type (iiay), and the reader below must mirror it.
QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

namespace Sni {

constexpr int kBytesPerPixel = 4;

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    Q_UNUSED(registered);
}

SniPixmap pixmap(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap result{argb.width(), argb.height(), QByteArray()};
    result.argb.resize(static_cast<qsizetype>(argb.width()) * argb.height() * kBytesPerPixel);
    auto* out = reinterpret_cast<quint32*>(result.argb.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        // A pixel 0x80FF0000 must go out as the bytes 80 FF 00 00 (alpha, red, green, blue), which
        // a little-endian machine would store reversed without the swap.
        for (int x = 0; x < argb.width(); ++x) *out++ = qToBigEndian(line[x]);
    }
    return result;
}

QImage image(const SniPixmap& pixmap) {
    // The exact size match keeps the loop from reading past the data: a 2 by 2 picture needs 16
    // bytes, and 15 or 17 give a null image. Widening comes before multiplying so that large sizes
    // don't overflow int.
    if (pixmap.width <= 0 || pixmap.height <= 0 ||
        pixmap.argb.size() != static_cast<qsizetype>(pixmap.width) * pixmap.height * kBytesPerPixel) {
        return {};
    }
    QImage result(pixmap.width, pixmap.height, QImage::Format_ARGB32);
    const auto* in = reinterpret_cast<const quint32*>(pixmap.argb.constData());
    for (int y = 0; y < pixmap.height; ++y) {
        auto* line = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < pixmap.width; ++x) line[x] = qFromBigEndian(*in++);
    }
    return result;
}

}  // namespace Sni

SniItemAdaptor::SniItemAdaptor(QString id, QString title, QObject* parent)
    : QObject(parent), id_(std::move(id)), title_(std::move(title)) {
    toolTip_.title = title_;
}

void SniItemAdaptor::setIcon(const SniPixmaps& pixmaps, const QString& accessibleDescription) {
    pixmaps_ = pixmaps;
    accessibleDescription_ = accessibleDescription;
    Q_EMIT NewIcon();
}

void SniItemAdaptor::setToolTip(const SniToolTip& toolTip) {
    toolTip_ = toolTip;
    Q_EMIT NewToolTip();
}

void SniItemAdaptor::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    Q_EMIT XAyatanaNewLabel(label_, label_);
}

void SniItemAdaptor::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // status() reads visible_, so the field must change first: false gives "Passive".
    Q_EMIT NewStatus(status());
}

void SniItemAdaptor::Activate(int x, int y) {
    Q_EMIT activationRequested(x, y);
    // GDBus reads this name back as GIO's "cancelled" error, which its callers ignore quietly.
    static const QString kCancelled =
        QStringLiteral("org.gtk.GDBus.UnmappedGError.Quark._g_2dio_2derror_2dquark.Code19");
    // The signal comes first, so directly connected slots have run before the host gets its error.
    // An in-process call has no message to reply to, hence the second test.
    if (answersActivateAsCancelled_ && calledFromDBus())
        sendErrorReply(kCancelled, QStringLiteral("Brightwell handled the click"));
}

QDBusObjectPath SniItemAdaptor::menu() const {
    return QDBusObjectPath(DBusMenu::kPath);
}

// The item has no second action: a middle click, or a host's call for a menu of the item's own,
// opens the panel as well.
void SniItemAdaptor::SecondaryActivate(int x, int y) {
    Q_EMIT activationRequested(x, y);
}

void SniItemAdaptor::ContextMenu(int x, int y) {
    Q_EMIT activationRequested(x, y);
}

// Scrolling does nothing, but the slot has to exist for the host's call to get a normal reply
// instead of an unknown-method error.
void SniItemAdaptor::Scroll(int, const QString&) {}

void SniItemAdaptor::ProvideXdgActivationToken(const QString&) {}
