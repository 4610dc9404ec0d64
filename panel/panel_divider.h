#pragma once

#include <QWidget>

// A one-pixel line across the panel's column, between the tab bar, the content and the footer.
class PanelDivider : public QWidget {
public:
    explicit PanelDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
