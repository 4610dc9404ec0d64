/*
 * Five pane widgets and one segmented control form the contents of the settings tabs. Every pane
 * is built from a Services reference that it stores, and keeps raw pointers to child controls,
 * some of which it exposes through const getters. The four panes with editable settings offer a
 * public sync(), which takes no arguments because the services can be reached through the stored
 * reference. AboutPane has no sync() and overrides showEvent instead.
 */
#pragma once

#include "windows/menu_bar_settings_view.h"

#include <QAbstractButton>
#include <QWidget>

class QComboBox;
class QSlider;
class SettingsSection;
class SettingsText;
class ToggleRow;
// A forward declaration is enough for the panes, which hold only pointers to it; the full class
// comes last.
class SegmentedPicker;

// The content of each settings tab: its section cards stacked 12 apart. Each keeps its controls
// and shows the services' values again whenever one of them changes.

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
    // A reference, not a copy: the Services object given to the constructor must outlive the pane,
    // so never pass a temporary.
    const MenuBarSettingsView::Services& services_;
    // The control pointers have no initial value here, so the constructor must set them before a
    // getter or sync() uses them.
    QComboBox* language_;
    QWidget* restartRow_;
    ToggleRow* login_;
    SegmentedPicker* unit_;
    ToggleRow* whatsNew_;
};

class MenuBarPane : public QWidget {
    Q_OBJECT

public:
    explicit MenuBarPane(const MenuBarSettingsView::Services& services, QWidget* parent = nullptr);
    void sync();
    SettingsText* hint() const { return hint_; }
    // The returned list is a copy, but its pointers lead to the pane's own buttons.
    QList<QAbstractButton*> tiles() const { return tiles_; }
    QWidget* preview() const { return preview_; }

private:
    const MenuBarSettingsView::Services& services_;
    QWidget* preview_;
    QComboBox* icon_;
    SettingsText* hint_;
    QList<QAbstractButton*> tiles_;
    ToggleRow* smart_;
    ToggleRow* lowColor_;
};

class AnimationPane : public QWidget {
    Q_OBJECT

public:
    explicit AnimationPane(const MenuBarSettingsView::Services& services, QWidget* parent = nullptr);
    void sync();
    QList<QAbstractButton*> swatches() const { return swatches_; }
    SegmentedPicker* stylePicker() const { return style_; }
    // Searches all descendants by objectName, so renaming a child object breaks callers. The
    // result is null when nothing matches.
    QWidget* named(const QString& name) const { return findChild<QWidget*>(name); }

private:
    const MenuBarSettingsView::Services& services_;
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
    QWidget* notice_;
    QWidget* limits_;
    SettingsText* hotLabel_;
    SettingsText* floorLabel_;
    QSlider* hot_;
    QSlider* floor_;
    ToggleRow* backup_;
};

class AboutPane : public QWidget {
    Q_OBJECT

public:
    explicit AboutPane(const MenuBarSettingsView::Services& services, QWidget* parent = nullptr);
    SettingsText* version() const { return version_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const MenuBarSettingsView::Services& services_;
    SettingsText* version_;
    QWidget* uptime_;
};

// Qt has no segmented control: a row of exclusive checkable buttons of one width.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    SegmentedPicker(const QStringList& titles, double width, QWidget* parent = nullptr);
    int current() const { return current_; }
    // Shows `index` without sending `picked`.
    void setCurrent(int index);
    // value() yields null for an index outside the list, including the initial -1 of current_, so
    // callers must check the result.
    QAbstractButton* button(int index) const { return buttons_.value(index); }

Q_SIGNALS:
    // Because setCurrent stays silent, a listener that stores the index is not triggered when a
    // pane merely shows the stored value again.
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QAbstractButton*> buttons_;
    // -1 means that no segment is selected yet.
    int current_ = -1;
};
