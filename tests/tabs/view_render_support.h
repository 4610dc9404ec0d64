#pragma once

#include "platform/render.h"
#include "ui/view_appearance.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

// Lays a view out at `width` points (its height for that width) as if shown, without putting it
// on screen, and draws it at twice the scale over the panel's own backdrop colour, with a margin,
// so the picture looks as on screen.
inline QImage renderView(QWidget& view, int width, Appearance appearance) {
    // A window's own graphics effect (a card's shadow) is not drawn by render(): draw the view inside
    // a plain window instead.
    if (view.graphicsEffect() != nullptr && view.parentWidget() == nullptr) {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&view);
        const QImage image = renderView(host, width, appearance);
        layout->removeWidget(&view);
        view.setParent(nullptr);
        return image;
    }
    ViewAppearance::set(&view, appearance);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    const int height = view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
    view.resize(width, height);
    view.show();
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view.resize(width, view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    constexpr double kScale = 2;
    constexpr int kMargin = 16;
    const QImage shot = renderToImage(&view, kScale);
    QImage framed(QSize(view.width() + 2 * kMargin, view.height() + 2 * kMargin) * kScale,
                  QImage::Format_ARGB32_Premultiplied);
    framed.setDevicePixelRatio(kScale);
    framed.fill(appearance == Appearance::Dark ? QColor(40, 42, 48) : QColor(236, 236, 240));
    QPainter painter(&framed);
    painter.drawImage(QPoint(kMargin, kMargin), shot);
    painter.end();
    return framed;
}
