#pragma once

#include <QString>

// "-uiTestingRenderFilmAssets <folder>": the still frames the product film is cut from, and the
// application icon.
namespace FilmAssets {

// Renders the whole set into `folder`; ends the process (status 0 after the last file, 1 at the
// first failure).
[[noreturn]] void renderFilmAssets(const QString& folder);

}  // namespace FilmAssets
