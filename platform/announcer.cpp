/*
 * Turns a text into two accessibility events on a small child widget of the host. announce finds
 * or makes that node, writes the text into it and only then sends the events, because the
 * accessible reads its name from the node when asked. The events leave through one sink shared by
 * the whole process.
 */
#include "platform/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// The carrier of announcements inside its host: an empty, click-through child whose accessible is
// an alert message named by the text.
class AnnouncementNode final : public QWidget {
    Q_OBJECT

public:
    explicit AnnouncementNode(QWidget* host) : QWidget(host) {
        setObjectName(QString::fromLatin1(Announcer::kObjectName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        resize(1, 1);
    }

    QString text;
};

class AnnouncementAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(AnnouncementNode* node)
        : QAccessibleWidget(node, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return static_cast<AnnouncementNode*>(widget())->text;
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* announcementAccessible(const QString& className, QObject* object) {
    // Qt also asks about other classes; null lets it go on looking for an interface elsewhere.
    if (className != QLatin1String(AnnouncementNode::staticMetaObject.className())) return nullptr;
    auto* node = qobject_cast<AnnouncementNode*>(object);
    return node ? new AnnouncementAccessible(node) : nullptr;
}

Announcer::EventSink& eventSink() {
    static Announcer::EventSink sink = [](QAccessibleEvent* event) {
        QAccessible::updateAccessibility(event);
    };
    return sink;
}

AnnouncementNode* nodeIn(QWidget* host) {
    // Only direct children count, so a node belonging to a host nested in this one is not taken.
    if (auto* node = host->findChild<AnnouncementNode*>(QString(), Qt::FindDirectChildrenOnly)) return node;
    // The static's initialiser runs once, so the factory is installed with the first node and not
    // again for each host.
    static const bool installed = [] {
        QAccessible::installFactory(announcementAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    auto* node = new AnnouncementNode(host);
    // A child added to a parent already on screen stays hidden until it is shown.
    node->show();
    return node;
}

}  // namespace

void Announcer::setEventSink(EventSink sink) {
    eventSink() = std::move(sink);
}

void Announcer::announce(const QString& text, QWidget* host) {
    last_ = text;
    if (!host) return;
    AnnouncementNode* node = nodeIn(host);
    node->text = text;
    // Both events live on the stack, so a sink must not keep the pointer after it returns.
    QAccessibleEvent named(node, QAccessible::NameChanged);
    eventSink()(&named);
    QAccessibleEvent shown(node, QAccessible::ObjectShow);
    eventSink()(&shown);
}

#include "announcer.moc"
