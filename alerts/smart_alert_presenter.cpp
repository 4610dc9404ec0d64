/*
 * Shows alert cards one after another and, between them, a live warning pill, by moving one stage
 * between a hidden, a pill and a card face. Cards from `present` wait in a queue that `showNext`
 * drains; a linger timer leads from each to the next, and `settle` falls back to the live pill or
 * hides. `updateSticky`, hovering and `dismiss` cut into the same cycle, so all of them must keep
 * `face_`, `presentingQueued_`, `liveSticky_` and the task handles consistent. Given a manual
 * clock, it runs without a window or animations, and time moves by `advance`.
 */
#include "alerts/smart_alert_presenter.h"

#include "alerts/island_window.h"
#include "alerts/smart_alert_engine.h"
#include "platform/motion_preference.h"
#include "platform/outside_text.h"
#include "platform/platform.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcAlerts, "app.brightwell.alerts")
}

// --- ManualClock ---

int SmartAlertPresenter::ManualClock::schedule(double delaySeconds, std::function<void()> work) {
    ++nextID_;
    items_.push_back({now_ + delaySeconds, nextID_, std::move(work)});
    return nextID_;
}

void SmartAlertPresenter::ManualClock::cancel(int id) {
    std::erase_if(items_, [id](const Item& item) { return item.id == id; });
}

// Runs what falls due in time order, ties in the order scheduled. `now_` steps to each item's own
// due time, so work scheduled from inside work counts from there: from 0, `advance(5)` runs an
// item due at 2 and also the one it schedules 3 seconds later.
void SmartAlertPresenter::ManualClock::advance(double seconds) {
    const double target = now_ + seconds;
    while (!items_.empty()) {
        const auto next = std::min_element(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            return a.due < b.due || (a.due == b.due && a.id < b.id);
        });
        if (next->due > target) break;
        // Taken out of the list before it runs, because the work may schedule or cancel and so
        // invalidate the iterator.
        Item item = std::move(*next);
        items_.erase(next);
        now_ = item.due;
        item.work();
    }
    now_ = target;
}

// --- Geometry ---

SmartAlertPresenter::IslandGeometry SmartAlertPresenter::islandGeometry(const ScreenInfo& screen) {
    // The window starts at the very top edge of the screen, so the island's resting place must
    // clear whichever is taller, the safe area or the menu bar, and never less than the minimum
    // band.
    const double topBand = std::max(screen.topSafeAreaInset, screen.menuBarHeight());
    const double restInset = std::max(kMinimumTopBand, topBand) + kGapBelowTopBand;
    const double height = kIslandRoom + restInset + kShadowRoom;
    const QRectF frame(screen.frame.center().x() - kWindowWidth / 2, screen.frame.top(), kWindowWidth,
                       height);
    return {frame, restInset};
}

// The remembered screen wins while it is still connected; otherwise the primary, then the first in
// the list, and none when there are no screens.
std::optional<ScreenInfo> SmartAlertPresenter::notchScreen(const QList<ScreenInfo>& screens,
                                                           const std::optional<QString>& remembered,
                                                           const std::optional<ScreenInfo>& primary) {
    if (remembered) {
        for (const ScreenInfo& screen : screens)
            if (screen.id == *remembered) return screen;
    }
    if (primary) return primary;
    if (screens.isEmpty()) return std::nullopt;
    return screens.first();
}

// --- Life ---

SmartAlertPresenter& SmartAlertPresenter::shared() {
    // Never freed: it owns timers and a window, which must not outlive the application's end.
    static SmartAlertPresenter* const presenter = new SmartAlertPresenter;
    return *presenter;
}

SmartAlertPresenter::SmartAlertPresenter(ManualClock* clock, QObject* parent)
    : QObject(parent), clock_(clock) {
    // The default route back to the engine; `dismiss` calls it when a warning pill or its card is
    // closed.
    onStickyDismissed = [] { SmartAlertEngine::shared().stickyDismissed(); };
    connect(&stage_, &NotchStage::hoveringChanged, this, &SmartAlertPresenter::hoverChanged);
    if (!clock_) {
        connect(&Platform::screenProvider(), &ScreenProvider::changed, this,
                &SmartAlertPresenter::screenParametersChanged);
        // Asked now, so the desktop's answer is in before the first card drops.
        Platform::motionPreference();
    }
}

SmartAlertPresenter::~SmartAlertPresenter() {
    delete window_.data();
}

// Runs `work` once after the delay and returns a handle that calls it off. The handle stays
// harmless after the work has run or the timer or clock is gone. Work that may lead to `cancel` on
// its own handle must clear that handle first, as `lingerEnded` does: otherwise the cancel would
// delete the timer whose timeout is still being handled.
SmartAlertPresenter::Cancel SmartAlertPresenter::schedule(double delaySeconds,
                                                          std::function<void(SmartAlertPresenter&)> work) {
    // A manual clock belongs to the caller and may still hold this work after the presenter is
    // destroyed.
    QPointer<SmartAlertPresenter> self(this);
    auto run = [self, work = std::move(work)] {
        if (self) work(*self);
    };
    if (clock_) {
        const int id = clock_->schedule(delaySeconds, std::move(run));
        return [clock = clock_, alive = std::weak_ptr<int>(clock_->lifetime_), id] {
            if (alive.lock()) clock->cancel(id);
        };
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [timer, run = std::move(run)] {
        // Deferred deletion, so the timer and the captured work outlive the call below.
        timer->deleteLater();
        run();
    });
    timer->start(static_cast<int>(delaySeconds * 1000));
    return [guard = QPointer<QTimer>(timer)] { delete guard.data(); };
}

// Also empties the handle, so a test such as `!chargingTask_` tells whether a countdown is
// pending.
void SmartAlertPresenter::cancel(Cancel& task) {
    if (task) task();
    task = nullptr;
}

bool SmartAlertPresenter::reduceMotion() const {
    return Platform::motionPreference().reduceMotion();
}

// --- Cards and pills ---

void SmartAlertPresenter::present(const SmartAlert& card) {
    if (!clock_) {
        qCInfo(lcAlerts).noquote() << "alert card" << AlertKinds::caseName(card.kind) << card.percent
                                   << "%:" << OutsideText::oneLine(card.title);
    }
    // At most one sticky card waits, and it goes ahead of the plain ones: a queue of plain A and
    // an older sticky card becomes the new sticky card, then A.
    if (card.sticky) {
        removeStickyCards();
        queue_.prepend(card);
    } else {
        queue_.append(card);
    }
    // A queued card on screen is left to finish its linger. A pill, or a card opened by hovering,
    // does not set the flag and gives way at once.
    if (!presentingQueued_) showNext();
}

void SmartAlertPresenter::removeStickyCards() {
    queue_.removeIf([](const SmartAlert& queued) { return queued.sticky; });
}

// The face has to be checked along with the card, because the stage keeps its last card after the
// face has changed to the pill.
bool SmartAlertPresenter::showsStickyForm() const {
    return face_ == Face::pill || (face_ == Face::card && stage_.card() && stage_.card()->sticky);
}

void SmartAlertPresenter::showNext() {
    cancel(lingerTask_);
    cancel(hoverTask_);
    expandedByHover_ = false;
    if (queue_.isEmpty()) {
        settle();
        return;
    }
    const SmartAlert card = queue_.takeFirst();
    presentingQueued_ = true;
    show(Face::card, card, true);
    const QString head = card.sticky ? stickyCardAnnouncement(card) : card.title;
    announce(head + QStringLiteral(". ") + card.detail);
    lingerTask_ = schedule(kLingerSeconds, [](SmartAlertPresenter& self) { self.lingerEnded(); });
}

void SmartAlertPresenter::lingerEnded() {
    lingerTask_ = nullptr;
    // While the pointer rests on the card, another full linger starts instead of moving on.
    if (hovering_) {
        lingerTask_ = schedule(kLingerSeconds, [](SmartAlertPresenter& self) { self.lingerEnded(); });
        return;
    }
    presentingQueued_ = false;
    showNext();
}

void SmartAlertPresenter::settle() {
    presentingQueued_ = false;
    if (!liveSticky_) {
        hide();
        return;
    }
    show(Face::pill, std::nullopt, false);
    // A green pill that waited behind plain cards starts its countdown here, once it is visible. A
    // countdown already running is kept, since overwriting its handle would leave it impossible to
    // cancel.
    if (liveSticky_->tone == StickyAlert::Tone::charging && !chargingTask_) {
        chargingTask_ = schedule(kChargingConfirmationSeconds,
                                 [](SmartAlertPresenter& self) { self.chargingPillEnded(); });
    }
}

void SmartAlertPresenter::show(Face face, const std::optional<SmartAlert>& card, bool fillFromEmpty) {
    // A teardown left from an earlier hide could otherwise fire early, in the middle of the next
    // hide's animation.
    cancel(teardownTask_);
    const Face previous = face_;
    // Set at once, though the stage may follow a turn later; `animateFace` compares the two to
    // drop a change that has been overtaken.
    face_ = face;
    if (card) stage_.setCard(card);
    if (clock_) {
        if (face != Face::card) stage_.setShowsClose(false);
        stage_.setFill(1.0);
        stage_.setFace(face);
        return;
    }
    ensureWindow();
    // With reduced motion the liquid starts full, as `animateFace` then skips the rise.
    if (fillFromEmpty) stage_.setFill(reduceMotion() ? 1.0 : 0.0);
    if (previous == Face::hidden || fillFromEmpty) {
        // One turn later, so a new window and the emptied liquid are laid out before the change
        // animates.
        QMetaObject::invokeMethod(
            this, [this, face, fillFromEmpty] { animateFace(face, fillFromEmpty); }, Qt::QueuedConnection);
    } else {
        animateFace(face, false);
    }
}

void SmartAlertPresenter::animateFace(Face face, bool fill) {
    if (face_ != face) return;  // a later change overtook this one
    const bool reduced = reduceMotion();
    if (face != Face::card) stage_.setShowsClose(false, IslandAnimations::face(reduced));
    stage_.setFace(face, IslandAnimations::face(reduced));
    if (fill && !reduced) stage_.setFill(1.0, IslandAnimations::fillRise());
}

void SmartAlertPresenter::hide() {
    cancel(lingerTask_);
    cancel(hoverTask_);
    presentingQueued_ = false;
    expandedByHover_ = false;
    // Already hidden: returning here keeps a pending teardown from being scheduled a second time.
    if (face_ == Face::hidden) return;
    face_ = Face::hidden;
    if (clock_) {
        stage_.setShowsClose(false);
        stage_.setFace(Face::hidden);
        return;
    }
    const IslandAnimation animation = IslandAnimations::hide(reduceMotion());
    stage_.setShowsClose(false, animation);
    stage_.setFace(Face::hidden, animation);
    // The window stays up for the closing animation and is deleted afterwards.
    teardownTask_ = schedule(kTeardownSeconds, [](SmartAlertPresenter& self) { self.teardown(); });
}

// Takes the new pill, or none, and changes the screen only where that is due. No pill removes the
// sticky cards and whatever sticky form is showing; a warning pill waits behind cards; a charging
// pill replaces a sticky form at once, for a limited time.
void SmartAlertPresenter::updateSticky(const std::optional<StickyAlert>& pill) {
    const std::optional<StickyAlert> old = liveSticky_;
    if (!old && !pill) return;
    if (old && pill && *old == *pill) return;
    liveSticky_ = pill;
    // The countdown belonged to the previous pill and must not end the new one.
    cancel(chargingTask_);

    if (!pill) {
        removeStickyCards();
        if (showsStickyForm()) {
            presentingQueued_ = false;
            showNext();
        }
        return;
    }

    stage_.setSticky(pill, clock_ ? IslandAnimation::immediate() : IslandAnimations::face(reduceMotion()));
    if (pill->tone != StickyAlert::Tone::charging) {
        // With a card showing or waiting, nothing needs doing here: `settle` brings up the pill
        // once the queue is empty.
        if (face_ == Face::hidden && queue_.isEmpty() && !presentingQueued_)
            show(Face::pill, std::nullopt, false);
        return;
    }

    // Queued low or critical cards no longer apply once the charger is in.
    removeStickyCards();
    if (showsStickyForm()) {
        cancel(lingerTask_);
        cancel(hoverTask_);
        presentingQueued_ = false;
        expandedByHover_ = false;
        show(Face::pill, std::nullopt, false);
        announce(pill->announcement());
        chargingTask_ = schedule(kChargingConfirmationSeconds,
                                 [](SmartAlertPresenter& self) { self.chargingPillEnded(); });
        return;
    }
    // A plain card on screen while a pill existed: the green pill shows when the cards are done.
    if (old && face_ != Face::hidden) return;
    // No pill was shown before: there is nothing to confirm.
    liveSticky_ = std::nullopt;
}

void SmartAlertPresenter::chargingPillEnded() {
    chargingTask_ = nullptr;
    if (!liveSticky_ || liveSticky_->tone != StickyAlert::Tone::charging) return;
    liveSticky_ = std::nullopt;
    // Behind a plain card, forgetting the pill is enough: `settle` will then hide instead of
    // showing it.
    if (face_ != Face::pill) return;
    if (!queue_.isEmpty())
        showNext();
    else
        hide();
}

// Closing a plain card just moves on and leaves the live pill for later. Closing a sticky form
// also drops the pill and its queued cards, and reports it unless the pill was the green
// confirmation.
void SmartAlertPresenter::dismiss() {
    if (showsStickyForm()) {
        if (!liveSticky_ || liveSticky_->tone != StickyAlert::Tone::charging) {
            if (onStickyDismissed) onStickyDismissed();
        }
        // Must be cleared before `showNext`, or `settle` would bring the closed pill straight
        // back.
        liveSticky_ = std::nullopt;
        cancel(chargingTask_);
        removeStickyCards();
    }
    presentingQueued_ = false;
    showNext();
}

// --- Hover ---

void SmartAlertPresenter::hoverChanged(bool hovering) {
    hovering_ = hovering;
    if (face_ == Face::card)
        stage_.setShowsClose(hovering,
                             clock_ ? IslandAnimation::immediate() : IslandAnimations::closeGlyph());
    // Crossing the edge again calls off the pending change: a pointer that leaves before the
    // expand delay is over never opens the card.
    cancel(hoverTask_);
    const bool pillCanExpand =
        face_ == Face::pill && liveSticky_ && liveSticky_->tone != StickyAlert::Tone::charging;
    if (hovering && pillCanExpand) {
        hoverTask_ = schedule(kHoverExpandSeconds, [](SmartAlertPresenter& self) { self.expandFromHover(); });
    } else if (!hovering && expandedByHover_) {
        hoverTask_ =
            schedule(kHoverCollapseSeconds, [](SmartAlertPresenter& self) { self.collapseAfterHover(); });
    }
}

void SmartAlertPresenter::expandFromHover() {
    // Checked again because the pill may have changed or gone during the delay.
    if (!hovering_ || face_ != Face::pill || !liveSticky_ || liveSticky_->tone == StickyAlert::Tone::charging)
        return;
    hoverTask_ = nullptr;
    expandedByHover_ = true;
    // Shown without `presentingQueued_` or a linger timer: it stays until the pointer leaves, the
    // user closes it or another alert takes over.
    show(Face::card, liveSticky_->card(), false);
    stage_.setShowsClose(true, clock_ ? IslandAnimation::immediate() : IslandAnimations::closeGlyph());
}

void SmartAlertPresenter::collapseAfterHover() {
    if (hovering_ || !expandedByHover_) return;
    hoverTask_ = nullptr;
    expandedByHover_ = false;
    settle();
}

// --- Announcements ---

void SmartAlertPresenter::announce(const QString& text) {
    announcer_.announce(text, clock_ ? nullptr : window_.data());
}

// Uses the live pill's wording when tone and percent match the card, else builds a pill from the
// card. With a low pill at 20 still live and a critical card at 5, the tones differ, so the card's
// own values are spoken.
QString SmartAlertPresenter::stickyCardAnnouncement(const SmartAlert& card) const {
    const StickyAlert::Tone tone =
        card.kind == AlertKind::critical ? StickyAlert::Tone::critical : StickyAlert::Tone::low;
    if (liveSticky_ && liveSticky_->tone == tone && liveSticky_->percent == card.percent)
        return liveSticky_->announcement();
    StickyAlert fromCard;
    fromCard.tone = tone;
    fromCard.percent = card.percent;
    fromCard.title = card.title;
    fromCard.detail = card.detail;
    return fromCard.announcement();
}

// --- The window ---

void SmartAlertPresenter::ensureWindow() {
    if (window_) return;
    const ScreenProvider& screens = Platform::screenProvider();
    const std::optional<ScreenInfo> screen = notchScreen(screens.screens(), screenID_, screens.primary());
    if (!screen) return;  // no screen: the island goes on without a window
    // Remembered until teardown, so the island stays on one screen while it is up.
    screenID_ = screen->id;
    const IslandGeometry geometry = islandGeometry(*screen);
    stage_.setRestInset(geometry.restInset);
    QPointer<SmartAlertPresenter> self(this);
    window_ = new IslandWindow(stage_, [self] {
        if (self) self->dismiss();
    });
    window_->place(geometry.frame);
    window_->showWithoutActivating();
}

void SmartAlertPresenter::teardown() {
    teardownTask_ = nullptr;
    // The island was shown again in the meantime, so the window is still needed.
    if (face_ != Face::hidden) return;
    delete window_.data();
    stage_.setCard(std::nullopt);
    stage_.setSticky(std::nullopt);
    // A deleted window cannot report the pointer leaving, and a hover left set would keep the next
    // card lingering.
    stage_.setHovering(false);
    screenID_ = std::nullopt;
}

void SmartAlertPresenter::screenParametersChanged() {
    if (!window_) return;
    const ScreenProvider& screens = Platform::screenProvider();
    const std::optional<ScreenInfo> screen = notchScreen(screens.screens(), screenID_, screens.primary());
    // With no screen left, the window keeps its last place. `screenID_` is not changed here, so an
    // island moved to the primary screen returns if a later change brings its own screen back.
    if (!screen) return;
    const IslandGeometry geometry = islandGeometry(*screen);
    stage_.setRestInset(geometry.restInset);
    window_->place(geometry.frame);
}
