#include "app/app_language.h"
#include "app/system_shortcuts.h"

#include <QCoreApplication>

// Offers the battery shortcuts on the session bus, as the program does at launch, until it is
// ended, so a script can ask them the way other programs do. Exits 3 at once when they cannot be
// offered (no session bus, or the name is taken).
int main(int argc, char** argv) {
    constexpr int kNotOffered = 3;
    QCoreApplication app(argc, argv);
    AppLanguage::useChosenLanguage();
    if (!SystemShortcuts::registerOnSessionBus()) return kNotOffered;
    return QCoreApplication::exec();
}
