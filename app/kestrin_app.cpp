/*
 * Sets up the Qt application, hands the arguments to the self-test and the renderers, and prints a
 * notice if control comes back. No event loop is started here.
 */
#include "app/kestrin_app.h"

#include "app/app_language.h"
#include "tools/render/render_commands.h"
#include "tools/selftest/self_test.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace KestrinApp {

namespace {

const char* const kCommandLineModes[] = {"--selftest", "--rendermenubar", "--renderinsideglyph"};

bool hasDesktopSession() {
    // A variable that is set but empty counts as no session.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool asksForCommandLineMode(int argc, char** argv) {
    // Starts at 1 to skip the program path, and reads the raw argv because no QApplication exists
    // yet.
    for (int i = 1; i < argc; ++i) {
        for (const char* mode : kCommandLineModes) {
            if (qstrcmp(argv[i], mode) == 0) return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Developer modes draw offscreen and need no desktop session.
    if (asksForCommandLineMode(argc, argv) && !hasDesktopSession() &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must come before QApplication is constructed, which loads the platform plugin. A
        // platform already chosen in the environment is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Brightwell");
    QCoreApplication::setOrganizationName("Kestrin");
    QCoreApplication::setApplicationVersion(KESTRIN_VERSION);
    app.setQuitOnLastWindowClosed(false);
    AppLanguage::useChosenLanguage();

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains("--selftest")) SelfTest::run();
    RenderCommands::dispatch(arguments);

    // Reached only when neither call above ended the process.
    std::fputs(
        "Brightwell: the status-area interface is not part of this build yet.\n"
        "Run `kestrin --selftest` to check this machine's battery readings.\n",
        stdout);
    return 0;
}

}  // namespace KestrinApp
