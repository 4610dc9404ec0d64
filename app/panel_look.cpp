/*
 * Works out one look and applies it to registered root widgets, on registration and at each scheme
 * change.
 */
#include "app/panel_look.h"

#include "platform/desktop_color_scheme.h"
#include "ui/app_appearance.h"
#include "ui/view_appearance.h"

#include <QWidget>

PanelLook::PanelLook(DesktopColorScheme& scheme, QObject* parent) : QObject(parent), scheme_(scheme) {
    connect(&scheme_, &DesktopColorScheme::changed, this, &PanelLook::apply);
}

Appearance PanelLook::current() const {
    if (const std::optional<Appearance> fixed = AppAppearance::applicationAppearance()) return *fixed;
    return scheme_.prefersDark() == true ? Appearance::Dark : Appearance::Light;
}

void PanelLook::follow(QWidget* root) {
    if (root == nullptr) return;
    // A QPointer turns null when its widget is destroyed, so dead roots are dropped here.
    roots_.removeAll(nullptr);
    if (!roots_.contains(root)) roots_.append(root);
    ViewAppearance::set(root, current());
}

void PanelLook::apply() {
    roots_.removeAll(nullptr);
    const Appearance look = current();
    for (const QPointer<QWidget>& root : roots_) {
        // Setting an appearance rebuilds colours, so roots that already have it are skipped.
        if (ViewAppearance::of(root) != look) ViewAppearance::set(root, look);
    }
}
