#pragma once

#include "ui/setting_bindings.h"
#include "windows/menu_bar_settings_view.h"

#include <QWidget>

class QComboBox;
class SegmentedPicker;
class ToggleRow;

// The General tab's content: language, start at login, the temperature unit and what's new. Like
// every settings pane it keeps its controls and shows the services' values again whenever one of
// them changes.
class GeneralPane : public QWidget {
    Q_OBJECT

public:
    explicit GeneralPane(const MenuBarSettingsView::Services& services, QWidget* parent = nullptr);
    void sync();
    QComboBox* languagePicker() const { return language_; }
    QWidget* restartRow() const { return restartRow_; }
    ToggleRow* loginRow() const { return login_; }
    SegmentedPicker* unitPicker() const { return unit_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const MenuBarSettingsView::Services& services_;
    SettingBindings<MenuBarSettings> settings_;
    QComboBox* language_;
    QWidget* restartRow_;
    ToggleRow* login_;
    SegmentedPicker* unit_;
    ToggleRow* whatsNew_;
};
