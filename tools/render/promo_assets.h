#pragma once

#include <QString>

// "-uiTestingRenderPromoAssets <folder>": the promotional page's pictures, each panel in a drawn
// panel frame, and the application icon.
namespace RenderPromoAssets {

// Renders the whole set into `folder`; ends the process (status 0 after the last file, 1 at the
// first failure).
[[noreturn]] void run(const QString& folder);

}  // namespace RenderPromoAssets
