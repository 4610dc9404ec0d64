#pragma once

#include "platform/date.h"
#include "platform/defaults.h"
#include "platform/widget_center.h"
#include "ui/dynamic_color.h"
#include "widget/battery_provider.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class PowerEvents;

// One desktop card: a frameless window kept below the others, out of the task bar, transparent
// outside its rounded shape, that the user moves by dragging it. It remembers where it was left.
class DesktopCardWindow : public QWidget {
    Q_OBJECT

public:
    DesktopCardWindow(WidgetFamily family, Defaults places, QWidget* parent = nullptr);

    WidgetFamily family() const { return family_; }
    const BatteryEntry& entry() const { return entry_; }
    void setEntry(const BatteryEntry& entry);
    Appearance appearance() const { return appearance_; }
    void setAppearance(Appearance appearance);

    // The widget's display name and description, as the desktop entry has them.
    static QString displayName();
    static QString description();
    // The settings key of a family's place: "position.systemSmall", "position.systemMedium".
    static QString placeKey(WidgetFamily family);
    // The remembered top-left corner; none before the card was first moved, or for a damaged value.
    static std::optional<QPoint> rememberedPlace(const Defaults& places, WidgetFamily family);

Q_SIGNALS:
    void visibilityChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    WidgetFamily family_;
    Defaults places_;
    BatteryEntry entry_;
    Appearance appearance_ = Appearance::Light;
    std::optional<QPoint> dragOffset_;  // from the pointer to the window's corner, while dragging
};

// The cards of the families asked for, each showing its timeline's entry for the moment: a timer
// wakes at the next entry's date and, once the last one's has come, asks for a new timeline. A
// reload or a wake from sleep (timers stop counting while the machine sleeps) asks at once. The
// timer runs only while a card shows.
class WidgetHost : public QObject {
    Q_OBJECT

public:
    // The widget's kind, as the reload requests name it.
    static constexpr const char* kKind = "app.brightwell.battery";
    // The settings suite of the cards' places: the widget program's own, never the application's.
    static constexpr const char* kPlacesSuite = "app.brightwell.widget";

    using Provider = std::function<QList<BatteryEntry>(WidgetFamily, Date)>;
    using Now = std::function<Date()>;

    explicit WidgetHost(QList<WidgetFamily> families, Provider provider = nullptr, Now now = nullptr,
                        QObject* parent = nullptr);
    ~WidgetHost() override;

    // Places the cards where they were left (else down the screen's top-right corner) and shows
    // them with a fresh timeline.
    void show();
    // Works out fresh timelines now and shows their first entries.
    void reload();
    // Reloads when the request names this widget's kind.
    void reload(const QString& kind);
    // Reloads after every wake of `events` (kept by the host).
    void followWakes(std::unique_ptr<PowerEvents> events);
    void setAppearance(Appearance appearance);

    // One (kind, family) pair per card that shows.
    QList<WidgetConfiguration> configurations() const;
    const QList<DesktopCardWindow*>& cards() const { return cards_; }
    // When the timer is next due; none while it is stopped.
    std::optional<Date> nextChange() const;
    // What the timer does when it fires: the next entry, or a new timeline after the last.
    void advance();

    static QString familyName(WidgetFamily family);  // "systemSmall", "systemMedium"

private:
    void schedule();
    bool anyCardShows() const;

    Provider provider_;
    Now now_;
    QList<DesktopCardWindow*> cards_;
    QList<QList<BatteryEntry>> timelines_;  // one per card
    QTimer timer_;
    std::optional<Date> nextChange_;
    std::unique_ptr<PowerEvents> events_;
};
