#pragma once

#include <QImage>
#include <QString>

// "--rendermockup out variant appearance [charging]": one mock-up panel, 368 points wide on a page
// 16 points around it (400 points wide), at scale 2.
namespace MockupRender {

constexpr double kPanelWidth = 368;
constexpr double kPagePadding = 16;
constexpr double kScale = 2;

struct Choice {
    bool panelB = false;  // only "b" chooses panel B
    bool light = false;   // only "light" chooses the light appearance
    bool charging = false;
};
Choice choose(const QString& variant, const QString& appearance, bool charging);

QImage renderMockupImage(const Choice& choice);

// "rendered mockup <variant>/<appearance>[/charging] (400.0, H) -> out", the words echoed as
// given; "mockup render failed", status 1.
[[noreturn]] void renderMockup(const QString& path, const QString& variant, const QString& appearance, bool charging);

}  // namespace MockupRender
