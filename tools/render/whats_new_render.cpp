/*
 * Draws the release notes of one version as an image and ends the process with the outcome,
 * stopping early when that version has no notes.
 */
#include "tools/render/whats_new_render.h"

#include "platform/defaults.h"
#include "platform/render.h"
#include "tools/render/render_frame.h"
#include "ui/render_flags.h"
#include "windows/whats_new_release.h"
#include "windows/whats_new_view.h"

namespace WhatsNewRender {

namespace {

constexpr double kScale = 2;

}  // namespace

void renderWhatsNew(const QString& path, const QString& version) {
    RenderFlags::assetRenderMode = true;
    RenderFlags::renderingImage = true;
    const auto release = WhatsNewRelease::lookup(version);
    // The call to finish does not return, so the notes are dereferenced below only when they
    // exist.
    if (!release) RenderFrame::finish({"no release notes for " + version, 1});
    // Declared outside the block so that the view is destroyed before finish ends the process.
    RenderFrame::Outcome outcome;
    {
        // Reads the star state only; a picture never stars or closes anything.
        WhatsNewView view(
            version, *release, [] {}, false, {}, Defaults::standard());
        const QImage image = renderToImage(&view, kScale);
        outcome = RenderFrame::writeRendered(
            image, path,
            "rendered whatsnew " + RenderFrame::sizeText(RenderFrame::pointSize(image)) + " -> " + path,
            "whatsnew render failed");
    }
    RenderFrame::finish(outcome);
}

}  // namespace WhatsNewRender
