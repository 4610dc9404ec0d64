/*
 * Builds the General tab and keeps its controls in step with the services. The temperature unit
 * and the what's-new switch are bound to MenuBarSettings through settings_, while language and
 * login go through callbacks, each of which may be unset. The constructor makes the controls,
 * connects them and then calls sync, which also runs on every change of the settings. sync
 * refreshes the bound controls and the restart row, but not the login switch, which is read again
 * when the pane is shown.
 */
#include "windows/general_pane.h"

#include "platform/localization.h"
#include "settings/menu_bar_settings.h"
#include "ui/palette.h"
#include "windows/segmented_picker.h"
#include "windows/settings_blocks.h"

#include <QComboBox>

using namespace SettingsMetrics;
using namespace SettingsBlocks;

namespace {

constexpr double kLanguagePickerWidth = 150;
constexpr double kUnitPickerWidth = 100;
constexpr int kLanguageBlockSpacing = 6;
constexpr int kRestartRowSpacing = 8;

}  // namespace

GeneralPane::GeneralPane(const MenuBarSettingsView::Services& services, QWidget* parent)
    : QWidget(parent), services_(services), settings_(services.settings) {
    auto* section = new SettingsSection(localized("GENERAL"));

    QStringList names;
    // The names keep the order of the services' list, so a picker index is also an index into that
    // list.
    for (const auto& choice : services.languages) names.append(choice.name);
    language_ = menuPicker(names);
    language_->setFixedWidth(static_cast<int>(kLanguagePickerWidth));
    language_->setObjectName("languagePicker");
    for (qsizetype i = 0; i < services.languages.size(); ++i) {
        if (services.languages[i].rawValue == services.initialLanguage) language_->setCurrentIndex(static_cast<int>(i));
    }
    // Applied on a change of the picker only, never when the pane first shows.
    connect(language_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The picker reports -1 when nothing is selected, which must not be used as an index.
        if (index < 0 || index >= services_.languages.size()) return;
        if (services_.applyLanguage) services_.applyLanguage(services_.languages[index].rawValue);
        // Called here directly because a new language need not change MenuBarSettings, and the
        // restart row has to follow.
        sync();
    });
    QWidget* languageRow = row("globe", {calloutText(localized("Language")), nullptr, language_});

    auto* restart = smallButton(localized("Restart Now"));
    restart->setObjectName("restartNow");
    connect(restart, &QAbstractButton::clicked, this, [this] {
        if (services_.relaunch) services_.relaunch();
    });
    auto* restartNote = new SettingsText(localized("Restart to apply your language."), kCaption2, QFont::Normal,
                                         Palette::warnAmber);
    restartNote->setSingleLine(true);
    auto* restartLine = new QWidget;
    auto* restartLayout = new QHBoxLayout(restartLine);
    restartLayout->setContentsMargins(0, 0, 0, 0);
    restartLayout->setSpacing(kRestartRowSpacing);
    restartLayout->addWidget(restartNote, 0, Qt::AlignVCenter);
    restartLayout->addStretch(1);
    restartLayout->addWidget(restart, 0, Qt::AlignVCenter);
    restartRow_ = indented(restartLine);
    restartRow_->setObjectName("restartRow");
    section->add(stackOf({languageRow, restartRow_}, kLanguageBlockSpacing));
    section->addDivider();

    login_ = new ToggleRow("power", localized("Start at login"), localized("Launch automatically when you log in."));
    // After asking for the change, the real state is read back and shown, so a refused change
    // flips the switch back: turned on but still reported as off, it returns to off. Without a way
    // to read the state it shows off.
    connect(login_, &ToggleRow::toggled, this, [this](bool on) {
        if (services_.setLoginEnabled) services_.setLoginEnabled(on);
        const bool enabled = services_.readLoginEnabled ? services_.readLoginEnabled() : false;
        login_->setOn(enabled);
    });
    section->add(login_);
    section->addDivider();

    unit_ = new SegmentedPicker({QString::fromUtf8("°C"), QString::fromUtf8("°F")}, kUnitPickerWidth);
    unit_->setObjectName("unitPicker");
    // The units are listed in the order of the labels, Celsius first.
    settings_.picker<MenuBarSettings::TempUnit>(
        unit_, {MenuBarSettings::TempUnit::Celsius, MenuBarSettings::TempUnit::Fahrenheit},
        &MenuBarSettings::tempUnit, &MenuBarSettings::setTempUnit);
    section->add(row("thermometer", {calloutText(localized("Temperature")), nullptr, unit_}));
    section->addDivider();

    whatsNew_ = new ToggleRow("sparkles", localized("Show what's new after updating"),
                              localized("Shown once, when a new version first starts."));
    whatsNew_->setObjectName("whatsNewRow");
    settings_.toggle(whatsNew_, &MenuBarSettings::showWhatsNew, &MenuBarSettings::setShowWhatsNew);
    section->add(whatsNew_);

    paneStack(this)->addWidget(section);
    if (services.settings) connect(services.settings, &MenuBarSettings::changed, this, &GeneralPane::sync);
    if (services_.readLoginEnabled) login_->setOn(services_.readLoginEnabled());
    sync();
}

void GeneralPane::sync() {
    const int index = language_->currentIndex();
    // Compares with the language the services started with, not the last one picked: choosing
    // another language shows the restart row, and going back to the first hides it again.
    const bool differs = index >= 0 && index < services_.languages.size() &&
                         services_.languages[index].rawValue != services_.initialLanguage;
    restartRow_->setVisible(differs);
    settings_.sync();
}

void GeneralPane::showEvent(QShowEvent* event) {
    // A change made in the desktop's own start-up settings shows each time the row does.
    if (services_.readLoginEnabled) login_->setOn(services_.readLoginEnabled());
    QWidget::showEvent(event);
}
