#pragma once

#include "ui/setting_bindings.h"
#include "windows/menu_bar_settings_view.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QComboBox;
class SettingsText;
class ToggleRow;

// The Status Area tab’s content: the label's live preview, its icon, the metric tiles and the smart
// and low-colour switches.
class MenuBarPane : public QWidget {
    Q_OBJECT

public:
    explicit MenuBarPane(const MenuBarSettingsView::Services& services, QWidget* parent = nullptr);
    void sync();
    SettingsText* hint() const { return hint_; }
    QList<QAbstractButton*> tiles() const { return tiles_; }
    QWidget* preview() const { return preview_; }

private:
    const MenuBarSettingsView::Services& services_;
    SettingBindings<MenuBarSettings> settings_;
    QWidget* preview_;
    QComboBox* icon_;
    SettingsText* hint_;
    QList<QAbstractButton*> tiles_;
    ToggleRow* smart_;
    ToggleRow* lowColor_;
};
