/*
 * Draws the onboarding and star prompt views without a window on screen and writes each as a PNG.
 * Both image functions set the render flags before building the view, then call appear() before
 * drawing, so the picture shows the view after its entrance steps. The flags stay set afterwards.
 */
#include "tools/render/launch_window_renders.h"

#include "platform/render.h"
#include "tools/render/render_frame.h"
#include "ui/render_flags.h"
#include "windows/onboarding_view.h"
#include "windows/repository_address.h"
#include "windows/star_prompt_view.h"

#include <cmath>

namespace LaunchWindowRenders {

QImage onboardingImage(qint64 step, double scale) {
    RenderFlags::renderingImage = true;
    OnboardingView view([] {}, step, true);
    view.appear();
    return renderToImage(&view, scale);
}

void renderOnboardingStep(const QString& path, qint64 step) {
    const QImage image = onboardingImage(step);
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path, "rendered onboarding beat " + QString::number(step) + " -> " + path, "fail"));
}

QImage starPromptImage(double scale) {
    RenderFlags::assetRenderMode = true;
    RenderFlags::renderingImage = true;
    StarPromptView view([] {}, [] {}, RepositoryAddress::configured());
    // The height is rounded up, so a fitting height of 300.2 gives 301 points and the last
    // fraction of content is not cut off.
    view.resize(StarPromptView::kWidth, static_cast<int>(std::ceil(view.fittingHeight())));
    view.appear();
    const QImage image = renderToImage(&view, scale);
    // The backdrop covers every pixel: the picture carries no transparency.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

void renderStarPrompt(const QString& path) {
    const QImage image = starPromptImage();
    RenderFrame::finish(RenderFrame::writeRendered(
        image, path,
        "rendered star prompt " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
        "star prompt render failed"));
}

}  // namespace LaunchWindowRenders
