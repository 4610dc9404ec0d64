#pragma once

#include <QString>

// Text that comes from outside the program (supply and device names, serials, process names) on
// its way into a line of output: a control character or a line or paragraph separator would break
// the line or drive the terminal, so each one becomes U+FFFD.
namespace OutsideText {

QString oneLine(const QString& text);

}  // namespace OutsideText
