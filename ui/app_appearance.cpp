/*
 * Keeps the application-wide look, if one was set, and picks the status area's look from it or
 * from the given sources.
 */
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

Appearance statusArea(std::optional<Appearance> application, std::initializer_list<std::optional<bool>> darkSources) {
    if (application) return *application;
    // Only an empty source is passed over: {none, false, true} gives Light, since false is an
    // answer too.
    for (const std::optional<bool>& dark : darkSources) {
        if (dark) return *dark ? Appearance::Dark : Appearance::Light;
    }
    return Appearance::Dark;
}

}  // namespace AppAppearance
