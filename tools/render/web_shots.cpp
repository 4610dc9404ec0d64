#include "tools/render/web_shots.h"

#include <cstdio>
#include <cstdlib>

namespace RenderWebShots {

void run(const QString&) {
    std::fputs("Brightwell: -uiTestingRenderWebShots is not part of this build yet.\n", stderr);
    std::exit(1);
}

}  // namespace RenderWebShots
