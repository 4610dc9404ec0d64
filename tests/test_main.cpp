#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "test_paths.h"

// Tests run with a QApplication so that views, fonts and queued calls work as in the program, and
// with every user folder in a scratch directory so nothing touches the user's own settings.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 2;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString path = scratch.path() + "/" + QString::fromLatin1(name).toLower();
        QDir().mkpath(path);
        qputenv(name, path.toUtf8());
    }
    qputenv("HOME", scratch.path().toUtf8());
#ifdef KESTRIN_TEST_ON_SIMULATED_LAPTOP
    // A suite that runs whole on one platform (the simulated laptop).
    qputenv("KESTRIN_PLATFORM", ("sim:" + testpaths::fixtures() + "/platform/macbook").toUtf8());
#else
    qunsetenv("KESTRIN_PLATFORM");
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
