#include "windows/wide_awake_pane.h"

#include "platform/backup_status.h"
#include "platform/localization.h"
#include "platform/platform.h"
#include "power/wide_awake.h"
#include "settings/menu_bar_settings.h"
#include "ui/palette.h"
#include "ui/system_colors.h"
#include "windows/settings_blocks.h"
#include "windows/settings_rules.h"

#include <QSignalBlocker>
#include <QSlider>

using namespace SettingsMetrics;
using namespace SettingsBlocks;

namespace {

constexpr double kValueLabelWidth = 56;
constexpr double kNoticeSymbolSize = 22;
constexpr double kNoticeSymbolColumn = 30;
constexpr int kNoticeSpacing = 12;
constexpr int kNoticeTextSpacing = 3;

}  // namespace

WideAwakePane::WideAwakePane(const MenuBarSettingsView::Services& services, bool alwaysLimits, QWidget* parent)
    : QWidget(parent), services_(services), alwaysLimits_(alwaysLimits) {
    auto* section = new SettingsSection(localized("WIDE AWAKE"));

    notice_ = new QWidget;
    notice_->setObjectName("wideAwakeNotice");
    auto* noticeLayout = new QHBoxLayout(notice_);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(kNoticeSpacing);
    noticeLayout->addWidget(new SettingsSymbol("laptopcomputer.and.arrow.down", kNoticeSymbolSize,
                                               Palette::accentViolet, kNoticeSymbolColumn),
                            0, Qt::AlignVCenter);
    auto* noticeTitle = new SettingsText(localized("Keep working, lid closed"), kCallout, QFont::DemiBold,
                                         SystemColors::label);
    auto* noticeDetail = noteText(localized(
        "Turn on Lid Closed in the panel, then its thermal and battery safety cutoffs appear here."));
    noticeLayout->addWidget(stackOf({noticeTitle, noticeDetail}, kNoticeTextSpacing), 1);
    noticeLayout->addSpacing(static_cast<int>(kSpacerMinimum));
    section->add(notice_);

    limits_ = new QWidget;
    limits_->setObjectName("wideAwakeLimits");
    auto* limits = new QVBoxLayout(limits_);
    limits->setContentsMargins(0, 0, 0, 0);
    limits->setSpacing(kSectionSpacing);
    auto header = [](const QString& symbol, const QString& title, const QString& detail, SettingsText* value) {
        auto* texts = stackOf({calloutText(title), noteText(detail)}, 1);
        texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        value->setFixedWidth(static_cast<int>(kValueLabelWidth));
        value->setAlignment(Qt::AlignRight);
        value->setTabularDigits(true);
        value->setSingleLine(true);
        return row(symbol, {texts, value});
    };
    auto slider = [](double lower, double upper, double step) {
        auto* control = new QSlider(Qt::Horizontal);
        control->setRange(static_cast<int>(lower), static_cast<int>(upper));
        control->setSingleStep(static_cast<int>(step));
        control->setPageStep(static_cast<int>(step));
        control->setTickInterval(static_cast<int>(step));
        return control;
    };
    hotLabel_ = new SettingsText(QString(), kCaption, QFont::Normal, SystemColors::label);
    hotLabel_->setObjectName("hotLabel");
    limits->addWidget(header("thermometer.high", localized("Shut off when hot"),
                             localized("Protects your laptop when it’s sealed in a bag."), hotLabel_));
    hot_ = slider(SettingsRules::kHotLower, SettingsRules::kHotUpper, SettingsRules::kHotStep);
    hot_->setObjectName("hotSlider");
    connect(hot_, &QSlider::valueChanged, this, [this](int value) {
        if (!services_.wideAwake) return;
        services_.wideAwake->setThermalCutoffC(SettingsRules::sliderValue(
            value, SettingsRules::kHotLower, SettingsRules::kHotUpper, SettingsRules::kHotStep));
    });
    limits->addWidget(indented(hot_));
    limits->addWidget(new SettingsDivider);
    floorLabel_ = new SettingsText(QString(), kCaption, QFont::Normal, SystemColors::label);
    floorLabel_->setObjectName("floorLabel");
    limits->addWidget(header("battery.25", localized("Shut off when low"), localized("Never runs your battery flat."),
                             floorLabel_));
    floor_ = slider(SettingsRules::kFloorLower, SettingsRules::kFloorUpper, SettingsRules::kFloorStep);
    floor_->setObjectName("floorSlider");
    connect(floor_, &QSlider::valueChanged, this, [this](int value) {
        if (!services_.wideAwake) return;
        const qint64 stepped = SettingsRules::sliderValue(value, SettingsRules::kFloorLower,
                                                          SettingsRules::kFloorUpper, SettingsRules::kFloorStep);
        if (stepped != value) {
            const QSignalBlocker block(floor_);
            floor_->setValue(static_cast<int>(stepped));
        }
        services_.wideAwake->setBatteryFloor(stepped);
    });
    limits->addWidget(indented(floor_));
    auto* backupDivider = new SettingsDivider;
    limits->addWidget(backupDivider);
    backup_ = new ToggleRow("clock.arrow.circlepath", localized("Stay awake for backups"), QString());
    connect(backup_, &ToggleRow::toggled, this, [this](bool on) {
        if (services_.wideAwake) services_.wideAwake->setDuringBackup(on);
    });
    limits->addWidget(backup_);
    // Without a backup service that reports its status the option could never act: it is not shown
    // (its setting is kept as it stands).
    if (!Platform::backupStatus().exists()) {
        backupDivider->hide();
        backup_->hide();
    }
    section->add(limits_);

    paneStack(this)->addWidget(section);
    if (services.wideAwake) connect(services.wideAwake, &WideAwake::changed, this, &WideAwakePane::sync);
    if (services.settings) connect(services.settings, &MenuBarSettings::changed, this, &WideAwakePane::sync);
    sync();
}

void WideAwakePane::sync() {
    if (!services_.wideAwake) return;
    const WideAwake& wideAwake = *services_.wideAwake;
    const bool showsNotice = !alwaysLimits_ && wideAwake.needsSetup();
    notice_->setVisible(showsNotice);
    limits_->setVisible(!showsNotice);
    const bool fahrenheit =
        services_.settings && services_.settings->tempUnit() == MenuBarSettings::TempUnit::Fahrenheit;
    hotLabel_->setText(SettingsRules::hotLabel(wideAwake.thermalCutoffC(), fahrenheit));
    floorLabel_->setText(SettingsRules::floorLabel(wideAwake.batteryFloor()));
    {
        const QSignalBlocker block(hot_);
        hot_->setValue(static_cast<int>(SettingsRules::sliderPosition(wideAwake.thermalCutoffC(),
                                                                      SettingsRules::kHotLower,
                                                                      SettingsRules::kHotUpper)));
    }
    {
        const QSignalBlocker block(floor_);
        floor_->setValue(static_cast<int>(SettingsRules::sliderPosition(
            wideAwake.batteryFloor(), SettingsRules::kFloorLower, SettingsRules::kFloorUpper)));
    }
    const bool interactive = wideAwake.mode() == WideAwake::Mode::interactive;
    backup_->detail()->setText(
        interactive
            ? localized("Needs the automatic setup, so it can start without an authentication prompt.")
            : localized("While a backup runs, keeps your laptop awake with the lid closed until it finishes. "
                        "The same safety limits apply."));
    backup_->setEnabled(!interactive);
    backup_->setOn(wideAwake.duringBackup());
}
