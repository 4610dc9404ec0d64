#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Root reads every file whatever its mode, so tests of files that cannot be read or written drop
// the file-system identity of this thread to "nobody" while the store works (and open the test
// folder to it). For any other user the file's mode is enough. `active()` is false when the
// identity could not be dropped; such a test cannot show anything and is skipped.
class FileAccessAsUser {
public:
    static constexpr uid_t kNobody = 65534;

    explicit FileAccessAsUser(const QString& folder) {
        if (geteuid() != 0) return;
        ::chmod(QFile::encodeName(folder).constData(), 0777);
        setfsuid(kNobody);
        dropped_ = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == kNobody;
        active_ = dropped_;
    }
    ~FileAccessAsUser() {
        if (geteuid() == 0) setfsuid(0);
    }
    FileAccessAsUser(const FileAccessAsUser&) = delete;
    FileAccessAsUser& operator=(const FileAccessAsUser&) = delete;

    bool active() const { return active_; }

private:
    bool dropped_ = false;
    bool active_ = true;
};

// While it lives, no file of this process grows past `bytes`: a write that crosses the limit is cut
// short and the next one fails, as on a full disk. Root meets the limit like anyone else.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Going past the limit also raises this signal, which would end the test.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Writes `bytes` as the whole file at `path`; whether all of them were written.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

inline void setMode(const QString& path, mode_t mode) {
    ::chmod(QFile::encodeName(path).constData(), mode);
}
