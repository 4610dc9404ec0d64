#include "ui/app_appearance.h"

namespace AppAppearance {

namespace {
// Main-thread state, written once at start.
std::optional<Appearance> gApplication;
}  // namespace

void setApplicationAppearance(std::optional<Appearance> appearance) {
    gApplication = appearance;
}

std::optional<Appearance> applicationAppearance() {
    return gApplication;
}

Appearance statusArea(std::optional<Appearance> application, std::optional<bool> desktopPrefersDark) {
    if (application) return *application;
    return desktopPrefersDark == false ? Appearance::Light : Appearance::Dark;
}

}  // namespace AppAppearance
