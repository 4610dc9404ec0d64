#pragma once

#include "panel/popover_view.h"
#include "ui/dynamic_color.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

// What the two tab switchers share: they show the root view's selection and report the tab the
// user picked; the root view then selects it.
class TabSwitcher : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void setSelection(PopoverView::Tab tab) = 0;

Q_SIGNALS:
    void tabPicked(PopoverView::Tab tab);
};

// One tab's item in a switcher: its title, centred, with a rounded highlight behind it while
// selected. Assistive tools see a checkable button that is checked while selected.
class TabSwitcherItem : public QAbstractButton {
    Q_OBJECT

public:
    struct Style {
        double highlightRadius = 6;
        DynamicColor highlightFill;
        // Titles may shrink to this share of their size to fit.
        double minimumScale = 0.8;
    };
    static constexpr double kTitlePixelSize = 13;

    TabSwitcherItem(PopoverView::Tab tab, const Style& style, QWidget* parent = nullptr);

    PopoverView::Tab tab() const { return tab_; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }

    // Semibold when selected, medium otherwise.
    static QFont titleFont(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    PopoverView::Tab tab_;
    Style style_;
};
