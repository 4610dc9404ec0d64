#pragma once

#include "alerts/island_window.h"
#include "alerts/notch_stage.h"
#include "alerts/sticky_alert.h"
#include "platform/announcer.h"
#include "platform/screen_provider.h"
#include "settings/smart_alert.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Decides what the island at the top of the screen shows: nothing, one alert card, or the live
// pill. Every producer of cards hands them to the shared presenter; the alert engine alone feeds
// the pill and hears when the user closes it. The presenter keeps the queue of cards and the
// timers (linger, hover, charging confirmation, teardown), makes the announcements and sets the
// `NotchStage` the island's views draw. The island's window exists only from the first show after
// a hiding until 0.6 s after the next hiding.
//
// Built on a `ManualClock` (tests and the self-test), every delay runs on that clock, nothing is
// animated, no window is made, no screen is watched and announcements are only recorded.
class SmartAlertPresenter : public QObject {
    Q_OBJECT

public:
    using Face = IslandFace;

    // Delayed work that runs only when told to move time. Items due at the same moment run in the
    // order they were scheduled; work may schedule and cancel items while time moves.
    class ManualClock {
    public:
        double now() const { return now_; }
        // Runs `work` once `delaySeconds` from now; returns the item's id (the first is 1).
        int schedule(double delaySeconds, std::function<void()> work);
        void cancel(int id);
        // Moves time `seconds` forward, running each item due on the way (one due exactly at the
        // end included) at its due moment; `now` ends at the target.
        void advance(double seconds);
        bool hasPending() const { return !items_.empty(); }

    private:
        struct Item {
            double due = 0;
            int id = 0;
            std::function<void()> work;
        };
        double now_ = 0;
        std::vector<Item> items_;
        int nextID_ = 0;
        // Cancelling through a closure that outlived the clock does nothing.
        std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
        friend class SmartAlertPresenter;
    };

    static constexpr double kLingerSeconds = 4.5;
    static constexpr double kHoverExpandSeconds = 0.35;
    static constexpr double kHoverCollapseSeconds = 0.5;
    static constexpr double kChargingConfirmationSeconds = 1.8;
    static constexpr double kTeardownSeconds = 0.6;

    // The island's window on a screen: its frame (global, y down) and how far below its top edge
    // the island rests, just under the cutout or the top panel.
    struct IslandGeometry {
        QRectF frame;
        double restInset = 0;
        bool operator==(const IslandGeometry&) const = default;
    };
    static constexpr double kWindowWidth = 480;
    static constexpr double kIslandRoom = 150;  // the island's own height, at most
    static constexpr double kShadowRoom = 70;   // below it, for its shadows
    static constexpr double kMinimumTopBand = 24;
    static constexpr double kGapBelowTopBand = 10;
    static IslandGeometry islandGeometry(const ScreenInfo& screen);
    // The screen the island goes on: the remembered one while connected, else the primary, else
    // the first; none without screens.
    static std::optional<ScreenInfo> notchScreen(const QList<ScreenInfo>& screens,
                                                 const std::optional<QString>& remembered,
                                                 const std::optional<ScreenInfo>& primary);

    // The process-wide presenter, made on first use on the main thread and never freed.
    static SmartAlertPresenter& shared();

    explicit SmartAlertPresenter(ManualClock* clock = nullptr, QObject* parent = nullptr);
    ~SmartAlertPresenter() override;

    // Queues a card; a sticky card replaces the queued sticky cards and goes to the front.
    void present(const SmartAlert& card);
    // The engine's pill now, or none when it is over.
    void updateSticky(const std::optional<StickyAlert>& pill);
    // The user closed the island (a click on it, or its "Dismiss" action).
    void dismiss();
    // The pointer entered (true) or left the island.
    void hoverChanged(bool hovering);

    // Called when the user closes the pill or a sticky card that is not charging; by default tells
    // the shared alert engine.
    std::function<void()> onStickyDismissed;

    NotchStage& stage() { return stage_; }
    Face face() const { return face_; }
    const std::optional<StickyAlert>& liveSticky() const { return liveSticky_; }
    const std::optional<QString>& lastAnnouncement() const { return announcer_.lastAnnouncement(); }
    // The island's window while it exists.
    IslandWindow* window() const { return window_; }

private:
    using Cancel = std::function<void()>;

    Cancel schedule(double delaySeconds, std::function<void(SmartAlertPresenter&)> work);
    static void cancel(Cancel& task);
    bool reduceMotion() const;

    void showNext();
    void settle();
    void show(Face face, const std::optional<SmartAlert>& card, bool fillFromEmpty);
    void animateFace(Face face, bool fill);
    void hide();
    void lingerEnded();
    void chargingPillEnded();
    void expandFromHover();
    void collapseAfterHover();
    void announce(const QString& text);
    QString stickyCardAnnouncement(const SmartAlert& card) const;
    void removeStickyCards();
    bool showsStickyForm() const;

    void ensureWindow();
    void teardown();
    void screenParametersChanged();

    NotchStage stage_;
    Face face_ = Face::hidden;
    std::optional<StickyAlert> liveSticky_;
    QList<SmartAlert> queue_;
    bool presentingQueued_ = false;
    bool expandedByHover_ = false;
    bool hovering_ = false;
    Cancel lingerTask_;
    Cancel hoverTask_;
    Cancel chargingTask_;
    Cancel teardownTask_;
    ManualClock* clock_ = nullptr;
    QPointer<IslandWindow> window_;
    std::optional<QString> screenID_;
    Announcer announcer_;
};
