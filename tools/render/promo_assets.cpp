#include "tools/render/promo_assets.h"

#include <cstdio>
#include <cstdlib>

namespace RenderPromoAssets {

void run(const QString&) {
    std::fputs("Brightwell: -uiTestingRenderPromoAssets is not part of this build yet.\n", stderr);
    std::exit(1);
}

}  // namespace RenderPromoAssets
