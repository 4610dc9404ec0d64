#pragma once

#include "windows/menu_bar_settings_view.h"

#include <QWidget>

class SettingsText;

// The About tab: the product card, this machine's facts, support and the maker's pages.
class AboutPane : public QWidget {
    Q_OBJECT

public:
    explicit AboutPane(const MenuBarSettingsView::Services& services, QWidget* parent = nullptr);
    SettingsText* version() const { return version_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeProductCard();
    QWidget* makeFactsCard();
    QWidget* makeSupportCard();
    QWidget* makeMakerSection();

    const MenuBarSettingsView::Services& services_;
    SettingsText* version_ = nullptr;
    QWidget* uptime_ = nullptr;
};
