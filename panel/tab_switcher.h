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
// selected. Assistive tools see a checkable button that is checked while selected. Every item of a
// switcher draws its title in the one size the switcher picks (`setTitlePixelSize`), so that no
// title is drawn smaller than its neighbours.
class TabSwitcherItem : public QAbstractButton {
    Q_OBJECT

public:
    struct Style {
        double highlightRadius = 6;
        DynamicColor highlightFill;
    };
    static constexpr int kTitlePixelSize = 13;
    // Titles may shrink, all alike, to this share of their size to fit.
    static constexpr double kMinimumTitleScale = 0.8;

    TabSwitcherItem(PopoverView::Tab tab, const Style& style, QWidget* parent = nullptr);

    PopoverView::Tab tab() const { return tab_; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }
    int titlePixelSize() const { return titlePixelSize_; }
    void setTitlePixelSize(int pixelSize);

    // Semibold when selected, medium otherwise.
    static QFont titleFont(bool selected, int pixelSize = kTitlePixelSize);
    // The whole pixel sizes a switcher may draw its titles in, largest first: the full size down
    // to the smallest at or above `kMinimumTitleScale` of it.
    static QList<int> titlePixelSizes();
    // A title's width in the selected (semibold) weight, so that the selection never moves it.
    static double titleWidth(const QString& title, int pixelSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
    // The item draws no focus of its own, so gaining it, as the first item does whenever the panel
    // opens, asks for no new paint (QWidget's default repaints the item and the panel behind it).
    void focusInEvent(QFocusEvent* event) override;

private:
    PopoverView::Tab tab_;
    Style style_;
    int titlePixelSize_ = kTitlePixelSize;
};
