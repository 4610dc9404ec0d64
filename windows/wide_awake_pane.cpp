/*
 * Builds the settings section for Wide Awake with two alternative bodies, a set-up notice and the
 * limit controls, and keeps it in step with the model. The constructor creates both bodies and
 * binds the sliders and the toggle to the service through wideAwake_. sync() then picks the body
 * to show and refreshes the labels and controls; it runs once at the end of construction and again
 * whenever the service or the menu bar settings report a change.
 */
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

#include <QSlider>

using namespace SettingsMetrics;
using namespace SettingsBlocks;

namespace {

constexpr double kValueLabelWidth = 56;
constexpr double kNoticeSymbolSize = 22;
constexpr double kNoticeSymbolColumn = 30;
constexpr int kNoticeSpacing = 12;
constexpr int kNoticeTextSpacing = 3;

// A slider from `lower` to `upper` in steps, bound to one of Wide Awake's limits: a position
// between two steps stores the nearest step, and the slider moves onto it.
QSlider* limitSlider(SettingBindings<WideAwake>& bindings, double lower, double upper, double step,
                     qint64 (WideAwake::*read)() const, void (WideAwake::*write)(qint64)) {
    auto* slider = new QSlider(Qt::Horizontal);
    // The range comes before the binding because QSlider clamps its value to the range in force.
    slider->setRange(static_cast<int>(lower), static_cast<int>(upper));
    slider->setSingleStep(static_cast<int>(step));
    slider->setPageStep(static_cast<int>(step));
    slider->setTickInterval(static_cast<int>(step));
    // The steps above govern the keys and page clicks, while a drag can stop at any whole
    // position, so the write side rounds to a step. The lambdas capture by value because they
    // outlive this call.
    bindings.slider(
        slider,
        [=](const WideAwake& wideAwake) {
            return static_cast<int>(SettingsRules::sliderPosition((wideAwake.*read)(), lower, upper));
        },
        [=](WideAwake& wideAwake, int position) {
            (wideAwake.*write)(SettingsRules::sliderValue(position, lower, upper, step));
        });
    return slider;
}

}  // namespace

// Either service pointer may be null, so both are tested before use. With `alwaysLimits` the
// notice is never chosen, even when set-up is still needed.
WideAwakePane::WideAwakePane(const MenuBarSettingsView::Services& services, bool alwaysLimits, QWidget* parent)
    : QWidget(parent), services_(services), alwaysLimits_(alwaysLimits), wideAwake_(services.wideAwake) {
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

    // Shares the section with the notice. A hidden widget takes no room in a Qt layout, so the
    // section is only as high as the body on show.
    limits_ = new QWidget;
    limits_->setObjectName("wideAwakeLimits");
    auto* limits = new QVBoxLayout(limits_);
    limits->setContentsMargins(0, 0, 0, 0);
    limits->setSpacing(kSectionSpacing);
    // Lays out a limit's heading with its current value on the right. The caller creates the value
    // label and keeps the pointer, as sync() writes the text.
    auto header = [](const QString& symbol, const QString& title, const QString& detail, SettingsText* value) {
        auto* texts = stackOf({calloutText(title), noteText(detail)}, 1);
        texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A fixed width, right alignment and steady digits keep the text beside it from shifting
        // while the slider moves.
        value->setFixedWidth(static_cast<int>(kValueLabelWidth));
        value->setAlignment(Qt::AlignRight);
        value->setTabularDigits(true);
        value->setSingleLine(true);
        return row(symbol, {texts, value});
    };
    hotLabel_ = new SettingsText(QString(), kCaption, QFont::Normal, SystemColors::label);
    hotLabel_->setObjectName("hotLabel");
    limits->addWidget(header("thermometer.high", localized("Shut off when hot"),
                             localized("Protects your laptop when it’s sealed in a bag."), hotLabel_));
    hot_ = limitSlider(wideAwake_, SettingsRules::kHotLower, SettingsRules::kHotUpper, SettingsRules::kHotStep,
                       &WideAwake::thermalCutoffC, &WideAwake::setThermalCutoffC);
    hot_->setObjectName("hotSlider");
    limits->addWidget(indented(hot_));
    limits->addWidget(new SettingsDivider);
    floorLabel_ = new SettingsText(QString(), kCaption, QFont::Normal, SystemColors::label);
    floorLabel_->setObjectName("floorLabel");
    limits->addWidget(header("battery.25", localized("Shut off when low"), localized("Never runs your battery flat."),
                             floorLabel_));
    floor_ = limitSlider(wideAwake_, SettingsRules::kFloorLower, SettingsRules::kFloorUpper, SettingsRules::kFloorStep,
                         &WideAwake::batteryFloor, &WideAwake::setBatteryFloor);
    floor_->setObjectName("floorSlider");
    limits->addWidget(indented(floor_));
    auto* backupDivider = new SettingsDivider;
    limits->addWidget(backupDivider);
    // The detail starts empty because sync() chooses it by mode.
    backup_ = new ToggleRow("clock.arrow.circlepath", localized("Stay awake for backups"), QString());
    backup_->setObjectName("backupRow");
    wideAwake_.toggle(backup_, &WideAwake::duringBackup, &WideAwake::setDuringBackup);
    limits->addWidget(backup_);
    // Without a backup service that reports its status the option could never act: it is not shown
    // (its setting is kept as it stands).
    if (!Platform::backupStatus().exists()) {
        // The divider goes too, or a line would be left below the last slider. This is checked
        // once: sync() does not change the row's visibility, so a service that turns up later has
        // no effect on this pane.
        backupDivider->hide();
        backup_->hide();
    }
    section->add(limits_);

    paneStack(this)->addWidget(section);
    // Qt drops these connections when the pane is destroyed, so the services may outlive it.
    if (services.wideAwake) connect(services.wideAwake, &WideAwake::changed, this, &WideAwakePane::sync);
    if (services.settings) connect(services.settings, &MenuBarSettings::changed, this, &WideAwakePane::sync);
    // Fills the empty labels and picks the body before the pane is first shown.
    sync();
}

void WideAwakePane::sync() {
    if (!services_.wideAwake) return;
    const WideAwake& wideAwake = *services_.wideAwake;
    const bool showsNotice = !alwaysLimits_ && wideAwake.needsSetup();
    notice_->setVisible(showsNotice);
    limits_->setVisible(!showsNotice);
    // The unit affects the label alone; the slider and the stored cutoff do not depend on it.
    // Without settings the label is not in Fahrenheit.
    const bool fahrenheit =
        services_.settings && services_.settings->tempUnit() == MenuBarSettings::TempUnit::Fahrenheit;
    hotLabel_->setText(SettingsRules::hotLabel(wideAwake.thermalCutoffC(), fahrenheit));
    floorLabel_->setText(SettingsRules::floorLabel(wideAwake.batteryFloor()));
    // Brings the bound sliders and toggle up to date with changes made elsewhere.
    wideAwake_.sync();
    // In this mode the backup option cannot be used, so the row is disabled and its detail names
    // what is needed. In other modes the detail explains what the option does.
    const bool interactive = wideAwake.mode() == WideAwake::Mode::interactive;
    backup_->detail()->setText(
        interactive
            ? localized("Needs the automatic setup, so it can start without an authentication prompt.")
            : localized("While a backup runs, keeps your laptop awake with the lid closed until it finishes. "
                        "The same safety limits apply."));
    backup_->setEnabled(!interactive);
}
