#pragma once

#include "ui/setting_bindings.h"
#include "windows/menu_bar_settings_view.h"

#include <QWidget>

class QSlider;
class SettingsText;
class ToggleRow;

// The Wide Awake tab: the set-up notice, or the thermal and battery cutoffs and the backup switch.
class WideAwakePane : public QWidget {
    Q_OBJECT

public:
    // `alwaysLimits`: the limits whatever the setup state (the render's pane).
    WideAwakePane(const MenuBarSettingsView::Services& services, bool alwaysLimits, QWidget* parent = nullptr);
    void sync();
    SettingsText* hotLabel() const { return hotLabel_; }
    SettingsText* floorLabel() const { return floorLabel_; }
    QSlider* hotSlider() const { return hot_; }
    QSlider* floorSlider() const { return floor_; }
    ToggleRow* backupRow() const { return backup_; }
    QWidget* notice() const { return notice_; }
    QWidget* limits() const { return limits_; }

private:
    const MenuBarSettingsView::Services& services_;
    bool alwaysLimits_;
    SettingBindings<WideAwake> wideAwake_;
    QWidget* notice_;
    QWidget* limits_;
    SettingsText* hotLabel_;
    SettingsText* floorLabel_;
    QSlider* hot_;
    QSlider* floor_;
    ToggleRow* backup_;
};
