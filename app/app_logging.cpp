/*
 * Builds the filter rules for the program's own log categories: info follows the verbose switch,
 * debug stays off.
 */
#include "app/app_logging.h"

#include <QLoggingCategory>

namespace AppLogging {

void useRules(const QStringList& arguments) {
    const QString info = arguments.contains(kVerboseSwitch) ? QStringLiteral("true") : QStringLiteral("false");
    QLoggingCategory::setFilterRules("app.brightwell.*.info=" + info + "\napp.brightwell.*.debug=false");
}

}  // namespace AppLogging
