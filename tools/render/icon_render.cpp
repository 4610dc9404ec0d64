/*
 * Draws the icon view at its standard canvas and laptop sizes and writes it as a PNG, ending the
 * process with a result line.
 */
#include "tools/render/icon_render.h"

#include "platform/render.h"
#include "tabs/app_icon_view.h"
#include "tools/render/render_frame.h"

namespace IconRender {

QImage iconImage(IconStyle style, double scale) {
    AppIconView view(style, AppIconView::kStandardCanvas, AppIconView::kStandardLaptopSize);
    return renderToImage(&view, scale);
}

void renderAppIcon(const QString& path, IconStyle style) {
    // The default scale of 2 turns 1024 points into 2048 pixels.
    const QImage image = iconImage(style);
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path, "rendered icon " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
        "icon render failed"));
}

}  // namespace IconRender
