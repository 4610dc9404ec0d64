#include "app/app_identity.h"

#include "platform/autostart_entry.h"
#include "tabs/app_icon_view.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace AppIdentity {

namespace {

// The sizes a window manager is given (X11 sends them all with every window); others are drawn
// when asked for.
const QList<QSize> kWindowIconSizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32),
                                       QSize(48, 48), QSize(64, 64), QSize(128, 128)};

// Draws the icon at each size once, when a window first needs it: nothing is drawn at the start.
class DrawnIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        if (side <= 0) return {};
        const auto cached = drawn_.constFind(side);
        if (cached != drawn_.constEnd()) return *cached;
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double scale = side / AppIconView::kStandardCanvas;
        painter.scale(scale, scale);
        AppIconView::paint(painter, IconStyle::Premium, AppIconView::kStandardCanvas,
                           AppIconView::kStandardLaptopSize);
        painter.end();
        drawn_.insert(side, picture);
        return picture;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return kWindowIconSizes; }
    QString key() const override { return QStringLiteral("BrightwellDrawnIcon"); }
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

private:
    QHash<int, QPixmap> drawn_;
};

}  // namespace

void apply() {
    QCoreApplication::setApplicationName(kName);
    QGuiApplication::setDesktopFileName(AutostartEntry::kDesktopId);
    QGuiApplication::setWindowIcon(icon());
}

QIcon icon() {
    return QIcon(new DrawnIconEngine);
}

}  // namespace AppIdentity
