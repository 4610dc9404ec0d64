#pragma once

#include <QString>

namespace Platform {

// Brings the desktop's file manager forward with the file at `path` selected. Returns at once;
// nothing is reported back.
void revealInFileViewer(const QString& path);

}  // namespace Platform
