#include "app/app_services.h"
#include "settings/menu_bar_settings.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSizeCheck = QStringLiteral("label image: draws, at a menu-bar size");

QString settingsPath() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Brightwell/app.brightwell.json";
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the status item's scenario; its label image's size check.
SelfTest::CheckResult sizeCheck() {
    SelfTest::results().clear();
    SelfTest::testStatusItem();
    const QList<SelfTest::CheckResult> results = SelfTest::results();
    SelfTest::results().clear();
    for (const SelfTest::CheckResult& result : results)
        if (result.name == kSizeCheck) return result;
    ADD_FAILURE() << "not recorded: " << kSizeCheck.toStdString();
    return {};
}

// The label pictures come from the user's own menu-bar settings, which the scenario reads and never
// writes: the file the user wrote by hand stays byte for byte what it was.
TEST(StatusItemChecks, DrawTheUsersOwnLabelAndLeaveTheirSettingsFileAlone) {
    const QString path = settingsPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({ "values": { "mbMetrics": ["percentage", "temperature"] } })");
    }
    MenuBarSettings& settings = *AppServices::shared().menuBar();
    ASSERT_EQ(settings.metrics().size(), 2) << "the user's choice was read";

    const QByteArray before = contents(path);
    const SelfTest::CheckResult twoMetrics = sizeCheck();
    EXPECT_EQ(contents(path), before) << "the settings file was written";
    EXPECT_TRUE(twoMetrics.passed) << twoMetrics.detail.toStdString();

    // The user drops the temperature (the settings window writes it); the next run draws that.
    settings.setMetrics({MenuBarSettings::Metric::Percentage});
    const QByteArray changed = contents(path);
    const SelfTest::CheckResult oneMetric = sizeCheck();
    EXPECT_EQ(contents(path), changed) << "the settings file was written";
    EXPECT_TRUE(oneMetric.passed) << oneMetric.detail.toStdString();
    EXPECT_NE(oneMetric.detail, twoMetrics.detail) << "the label is the user's, with their metrics";
}

}  // namespace
