#include "ui/view_appearance.h"

#include <QVariant>
#include <QWidget>

namespace ViewAppearance {

namespace {
constexpr const char* kProperty = "kestrinAppearance";
}  // namespace

void set(QWidget* root, Appearance appearance) {
    if (root == nullptr) return;
    root->setProperty(kProperty,
                      appearance == Appearance::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
    root->update();
    for (QWidget* child : root->findChildren<QWidget*>()) child->update();
}

Appearance of(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant value = w->property(kProperty);
        if (value.isValid())
            return value.toString() == QLatin1String("dark") ? Appearance::Dark : Appearance::Light;
    }
    return Appearance::Light;
}

}  // namespace ViewAppearance
