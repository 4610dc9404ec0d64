#include "tools/render/tab_render_frame.h"

#include "platform/render.h"
#include "ui/palette.h"
#include "ui/render_flags.h"
#include "ui/view_appearance.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Layout passes run as posted events; each pass may post the next one up the tree.
constexpr int kLayoutPasses = 4;

}  // namespace

TabRenderFrame::TabRenderFrame(QWidget* view, Appearance appearance, QWidget* parent)
    : QWidget(parent), view_(view), appearance_(appearance) {
    setObjectName("tab-render-frame");
    auto* layout = new QVBoxLayout(this);
    const int padding = static_cast<int>(kPadding);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    // The frame sizes itself to the view in render(); limits set on a shown window reach the
    // offscreen platform, which cannot take them and says so.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(view);
    ViewAppearance::set(this, appearance);
}

Appearance TabRenderFrame::flagAppearance() {
    return ::RenderFlags::renderLight ? Appearance::Light : Appearance::Dark;
}

QImage TabRenderFrame::render(double scale) {
    const int width = static_cast<int>(kWidth);
    setFixedWidth(width);
    // Laid out as if shown, without reaching a screen, so layouts and the views' own show-time
    // work run as in the panel.
    setAttribute(Qt::WA_DontShowOnScreen);
    show();
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                         : layout()->totalSizeHint().height();
        if (this->height() != height) resize(width, height);
    }
    return renderToImage(this, scale);
}

void TabRenderFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::tabRenderBackground.resolve(appearance_));
}
