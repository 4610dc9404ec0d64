/*
 * Applies the logging rules for several command lines and reads back which levels each category
 * lets through.
 */
#include "app/app_logging.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

// The program's categories as a user started from a terminal meets them: warnings only, unless
// the developer switch asks for the info lines.
TEST(AppLoggingTest, InfoLinesAreOffUnlessTheDeveloperSwitchAsks) {
    QLoggingCategory menuBar("app.brightwell.menubar");
    QLoggingCategory frames("app.brightwell.charge.frames");
    QLoggingCategory qt("qt.qpa.xcb");
    struct Case {
        const char* name;
        QStringList arguments;
        bool info;
    };
    const Case cases[] = {
        {"a normal start", {"kestrin"}, false},
        {"another developer switch", {"kestrin", "--testpanel"}, false},
        {"--verboselog", {"kestrin", "--verboselog"}, true},
    };
    for (const Case& c : cases) {
        // Qt re-evaluates existing categories when the rules change, so the objects made above can
        // be reused. Each call must also replace the rules of the case before it.
        AppLogging::useRules(c.arguments);
        EXPECT_EQ(menuBar.isInfoEnabled(), c.info) << c.name;
        EXPECT_FALSE(menuBar.isDebugEnabled()) << c.name;
        EXPECT_FALSE(frames.isDebugEnabled()) << c.name;
        EXPECT_TRUE(menuBar.isWarningEnabled()) << c.name << ": warnings still tell";
    }
    EXPECT_TRUE(qt.isWarningEnabled()) << "Qt's own categories are left as they are";
    // Filter rules hold for the whole process. Without them a category made with the default level
    // lets info through again, which the next line uses as proof.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(menuBar.isInfoEnabled()) << "the rules are undone for the other tests";
}

}  // namespace
