#pragma once

#include <QString>

#include <ostream>

// Readable Qt values in GoogleTest's failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
