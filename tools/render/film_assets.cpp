#include "tools/render/film_assets.h"

#include <cstdio>
#include <cstdlib>

namespace FilmAssets {

void renderFilmAssets(const QString&) {
    std::fputs("Brightwell: -uiTestingRenderFilmAssets is not part of this build yet.\n", stderr);
    std::exit(1);
}

}  // namespace FilmAssets
