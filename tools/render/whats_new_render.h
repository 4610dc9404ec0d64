#pragma once

#include <QString>

namespace WhatsNewRender {

// "--renderwhatsnew out [version]": the notes of `version` at twice the scale; "no release notes
// for <version>" and status 1 before drawing when the version has none. Ends the process.
[[noreturn]] void renderWhatsNew(const QString& path, const QString& version);

}  // namespace WhatsNewRender
