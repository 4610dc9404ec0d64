#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Replaces the whole file at `path` with `bytes`: a temporary file beside it, renamed over it once
// written whole. False on any failure, which leaves the old file as it was. A write cut short (a
// full disk) counts as the failure it is. A write started while the process ends (see WriteGate) is
// refused; one under way then finishes first.
bool write(const QString& path, const QByteArray& bytes);

}  // namespace AtomicFile
