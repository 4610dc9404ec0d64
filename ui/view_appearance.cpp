#include "ui/view_appearance.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace ViewAppearance {

namespace {

constexpr const char* kProperty = "kestrinAppearance";
// The appearance a widget was last told, so a tree moved or set again within one look (a panel's
// content put into its window) is not told again.
constexpr const char* kToldProperty = "kestrinToldAppearance";

// The appearance set on `widget` itself, if any.
std::optional<Appearance> ownAppearance(const QWidget* widget) {
    const QVariant value = widget->property(kProperty);
    if (!value.isValid()) return std::nullopt;
    return value.toString() == QLatin1String("dark") ? Appearance::Dark : Appearance::Light;
}

// The appearances of the widgets one pass over a tree looks at, each found from its parent's: the
// pass asks each widget once for a setting of its own instead of walking up from every widget
// (asking a widget for a property by name is a search of its class's properties). Forgotten
// whenever a widget was told, since it may have changed the tree or set an appearance above.
class Looks {
public:
    Appearance of(const QWidget* widget) {
        if (widget == nullptr) return Appearance::Light;
        if (const auto known = known_.constFind(widget); known != known_.cend()) return *known;
        const Appearance look = ownAppearance(widget).value_or(of(widget->parentWidget()));
        known_.insert(widget, look);
        return look;
    }
    void forget() { known_.clear(); }

private:
    QHash<const QWidget*, Appearance> known_;
};

// Sends the change event to each widget in turn whose appearance is not the one it was told last;
// one rebuilding its colours may add or remove widgets of its own.
void tell(const QList<QWidget*>& widgets) {
    QList<QPointer<QWidget>> guarded;
    guarded.reserve(widgets.size());
    for (QWidget* widget : widgets) guarded.append(widget);
    Looks looks;
    for (const QPointer<QWidget>& widget : guarded) {
        if (widget.isNull()) continue;
        const int look = static_cast<int>(looks.of(widget));
        const QVariant told = widget->property(kToldProperty);
        if (told.isValid() && told.toInt() == look) continue;
        widget->setProperty(kToldProperty, look);
        QEvent changed(changeEventType());
        QCoreApplication::sendEvent(widget, &changed);
        widget->update();
        looks.forget();
    }
}

// A widget moved to another parent learns it from its ParentChange; the widgets below it moved
// with it, and learn it from this filter on the application, which passes it down.
class TreeMoves : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange && watched->isWidgetType()) {
            const QList<QWidget*> below = watched->findChildren<QWidget*>();
            if (!below.isEmpty()) tell(below);
        }
        return false;
    }
};

// Installed with the first appearance set: before it, every view draws light wherever it moves.
void watchTreeMoves() {
    static QPointer<TreeMoves> filter;
    if (filter || qApp == nullptr) return;
    filter = new TreeMoves(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace

QEvent::Type changeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool changes(const QEvent* event) {
    return event->type() == changeEventType() || event->type() == QEvent::ParentChange;
}

void set(QWidget* root, Appearance appearance) {
    if (root == nullptr) return;
    watchTreeMoves();
    root->setProperty(kProperty,
                      appearance == Appearance::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QList<QWidget*> tree = root->findChildren<QWidget*>();
    tree.prepend(root);
    tell(tree);
}

Appearance of(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (const std::optional<Appearance> own = ownAppearance(w)) return *own;
    }
    return Appearance::Light;
}

}  // namespace ViewAppearance
