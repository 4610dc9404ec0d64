#pragma once

#include <QString>

// "-uiTestingRenderWebShots <folder> [--press]": the web screenshots of the panel's tabs and a
// sheet of widgets.
namespace RenderWebShots {

// Renders the whole set into `folder`; ends the process (status 0 after the last file, 1 at the
// first failure).
[[noreturn]] void run(const QString& folder);

}  // namespace RenderWebShots
