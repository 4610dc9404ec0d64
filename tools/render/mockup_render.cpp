/*
 * Draws one mock-up panel on a plain page into an image and writes that image to a file. The words
 * of the command become a Choice; the page sizes itself from the chosen panel's height and paints
 * that panel inside its padding. The panel is a short-lived value built anew for measuring and for
 * painting, so both must be given the same tokens and charging state.
 */
#include "tools/render/mockup_render.h"

#include "platform/render.h"
#include "tools/render/mockup_panels.h"
#include "tools/render/render_frame.h"
#include "ui/palette.h"
#include "ui/render_flags.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace MockupRender {

namespace {

// The panel on its page.
class MockupPage : public QWidget {
public:
    explicit MockupPage(const Choice& choice) : choice_(choice) {
        setObjectName("mockup-page");
        const double panel = choice_.panelB ? MockupB{tokens(), choice_.charging}.height(kPanelWidth)
                                            : MockupA{tokens(), choice_.charging}.height(kPanelWidth);
        // The height is rounded up so a fractional panel is not cut off: a panel 500.4 high gives
        // ceil(532.4) = 533 points.
        resize(static_cast<int>(kPanelWidth + 2 * kPagePadding),
               static_cast<int>(std::ceil(panel + 2 * kPagePadding)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(rect(), choice_.light ? Palette::mockupLightPage : Palette::mockupDarkPage);
        const QRectF panel(kPagePadding, kPagePadding, kPanelWidth, height() - 2 * kPagePadding);
        if (choice_.panelB) {
            MockupB{tokens(), choice_.charging}.paint(painter, panel);
        } else {
            MockupA{tokens(), choice_.charging}.paint(painter, panel);
        }
    }

private:
    MockTokens tokens() const { return MockTokens{!choice_.light}; }

    Choice choice_;
};

}  // namespace

Choice choose(const QString& variant, const QString& appearance, bool charging) {
    // The match is exact and case-sensitive, and other words are accepted silently: "B" gives
    // panel A, and "Light" gives the dark appearance.
    return {variant == QLatin1String("b"), appearance == QLatin1String("light"), charging};
}

QImage renderMockupImage(const Choice& choice) {
    MockupPage page(choice);
    return renderToImage(&page, kScale);
}

void renderMockup(const QString& path, const QString& variant, const QString& appearance, bool charging) {
    // The flag is process-wide and is set before the page exists, so building, measuring and
    // painting all run under it.
    RenderFlags::assetRenderMode = true;
    const QImage image = renderMockupImage(choose(variant, appearance, charging));
    const QString words = variant + "/" + appearance + (charging ? "/charging" : "");
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path,
        "rendered mockup " + words + " " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
        "mockup render failed"));
}

}  // namespace MockupRender
