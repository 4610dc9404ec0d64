/*
 * Declares a settings tab that makes its controls once and keeps pointers to those that sync()
 * later refreshes, shows or hides as the alert settings change.
 */
#pragma once

#include "ui/setting_bindings.h"
#include "windows/menu_bar_settings_view.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class SegmentedPicker;
class SettingsText;
class ToggleRow;

// The charging animation's tab: on or off, its style, the comet's laps and speed, the colour and
// the backdrop.
class AnimationPane : public QWidget {
    Q_OBJECT

public:
    explicit AnimationPane(const MenuBarSettingsView::Services& services, QWidget* parent = nullptr);
    void sync();
    QList<QAbstractButton*> swatches() const { return swatches_; }
    SegmentedPicker* stylePicker() const { return style_; }
    // Searches the whole tree below the pane by object name; null when nothing there has that
    // name.
    QWidget* named(const QString& name) const { return findChild<QWidget*>(name); }

private:
    QWidget* makeOnPart();
    QWidget* makeCometRows();
    QWidget* makeSwatchRow();
    QWidget* makeBackdropPart();

    // A reference and not a copy, so the object passed to the constructor must live longer than
    // the pane.
    const MenuBarSettingsView::Services& services_;
    SettingBindings<AlertSettings> alerts_;
    ToggleRow* glow_;
    QWidget* offNote_;
    QWidget* onPart_;
    SegmentedPicker* style_;
    SettingsText* blurb_;
    QWidget* cometRows_;
    SegmentedPicker* laps_;
    SegmentedPicker* speed_;
    QList<QAbstractButton*> swatches_;
    QWidget* motionNote_;
    QWidget* backdropPart_;
    ToggleRow* backdrop_;
};
