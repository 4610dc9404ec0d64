#include "ui/view_appearance.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace ViewAppearance {

namespace {

// What is kept about a widget: the appearance set on it, if any, and the one it was last told, so
// that a tree moved or set again within one look (a panel's content put into its window) is not
// told again. Kept beside the widgets rather than as properties on them: asking a widget for a
// property by name is a search of its class's properties, and each move of a panel's content asks
// every widget below. An entry is keyed by the widget's address and holds a guard that notices the
// widget's end, so an entry left by a deleted widget is never taken for a new one at its address.
struct Marks {
    QPointer<QWidget> widget;
    std::optional<Appearance> own;
    std::optional<Appearance> told;
};

class MarksTable {
public:
    const Marks* find(const QWidget* widget) const {
        const auto found = marks_.constFind(widget);
        if (found == marks_.cend() || found->widget.data() != widget) return nullptr;
        return &*found;
    }

    Marks& at(QWidget* widget) {
        auto found = marks_.find(widget);
        if (found != marks_.end()) {
            if (found->widget.data() != widget) *found = Marks{widget, std::nullopt, std::nullopt};
            return *found;
        }
        dropDeleted();
        return *marks_.insert(widget, Marks{widget, std::nullopt, std::nullopt});
    }

private:
    // Entries of deleted widgets go once the table has doubled since it last dropped them, so it
    // stays within about twice the widgets that have marks.
    void dropDeleted() {
        if (marks_.size() < dropAt_) return;
        marks_.removeIf([](const auto& entry) { return entry.value().widget.isNull(); });
        dropAt_ = std::max<qsizetype>(kFirstDrop, 2 * marks_.size());
    }

    static constexpr qsizetype kFirstDrop = 256;
    QHash<const QWidget*, Marks> marks_;
    qsizetype dropAt_ = kFirstDrop;
};

MarksTable& marks() {
    static MarksTable table;
    return table;
}

// The appearance set on `widget` itself, if any.
std::optional<Appearance> ownAppearance(const QWidget* widget) {
    const Marks* found = marks().find(widget);
    return found != nullptr ? found->own : std::nullopt;
}

// Counts the changes that may give widgets another appearance: appearances set and widgets moved.
quint64 gTreeChanges = 0;

// The appearances of the widgets one pass over a tree looks at, each found from its parent's: the
// pass asks each widget once for a setting of its own instead of walking up from every widget.
// Forgotten whenever a widget it told set an appearance or moved a widget (its own or another),
// since that may have changed what it found.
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
        const Appearance look = looks.of(widget);
        std::optional<Appearance>& told = marks().at(widget).told;
        if (told == look) continue;
        told = look;
        const quint64 changesBefore = gTreeChanges;
        QEvent changed(changeEventType());
        QCoreApplication::sendEvent(widget, &changed);
        widget->update();
        if (gTreeChanges != changesBefore) looks.forget();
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
            ++gTreeChanges;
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
    ++gTreeChanges;
    marks().at(root).own = appearance;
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
