#include "platform/atomic_file.h"

#include "platform/write_gate.h"

#include <QSaveFile>

namespace AtomicFile {

bool write(const QString& path, const QByteArray& bytes) {
    // Once the process has begun to end, the file stays as it is.
    const WriteGate::Pass pass = WriteGate::process().enter();
    if (!pass) return false;
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile flushes at commit, where a short write goes unnoticed and
    // a cut file would be renamed over the whole one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace AtomicFile
