#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include "test_paths.h"

// The program itself, run as a user would on the simulated laptop in a home of its own: every XDG
// folder inside `home`, offscreen, no display, C.UTF-8 and UTC. Waits at most a minute; a program
// that does not end in time gives status -1.
struct ProgramRun {
    int status = -1;
    QString output;  // standard output, trimmed
    QString errors;  // standard error, trimmed
};

inline ProgramRun runProgramInHome(const QTemporaryDir& home, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    for (const char* name : {"config", "data", "state", "cache", "runtime"})
        QDir().mkpath(home.filePath(name));
    QFile::setPermissions(home.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_STATE_HOME", home.filePath("state"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("TZ", "UTC");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("KESTRIN_PLATFORM", QString("sim:") + testpaths::sourceDir() + "/tests/fixtures/platform/macbook");
    environment.insert("KESTRIN_RESOURCES", testpaths::buildDir() + "/resources");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home.path());
    process.start(testpaths::buildDir() + "/kestrin", arguments);
    if (!process.waitForFinished(60000)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}
