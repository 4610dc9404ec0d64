/*
 * Plays short scenes on a SmartAlertPresenter and checks which face it shows: a dropped card, the
 * small pill of a lasting warning, or nothing. Each scene has its own presenter on a manual clock,
 * so lingers and hover delays pass only when the scene advances the clock and no real time is
 * spent. A lasting warning reaches the presenter in two ways, as a card through present() and as
 * live state through updateSticky(), and many scenes turn on the order of the two. The dismissal
 * count tells a warning closed by hand from one that ended by itself.
 */
#include "alerts/smart_alert_presenter.h"
#include "alerts/smart_alert_samples.h"
#include "tools/selftest/scenarios.h"
#include "tools/selftest/self_test.h"

#include <memory>

namespace SelfTest {

namespace {

using Face = SmartAlertPresenter::Face;
using Tone = StickyAlert::Tone;

StickyAlert pill(Tone tone, qint64 percent, std::optional<qint64> minutes, const QString& title,
                 const QString& detail) {
    StickyAlert alert;
    alert.tone = tone;
    alert.percent = percent;
    alert.minutesLeft = minutes;
    alert.title = title;
    alert.detail = detail;
    return alert;
}

// This and the next pill are two readings of one warning, 18 % and then 17 %, for the update in
// place.
StickyAlert lowPill() {
    return pill(Tone::low, 18, 22, "About 22m left", "d");
}
StickyAlert lowerPill() {
    return pill(Tone::low, 17, 20, "About 20m left", "d");
}
StickyAlert criticalPill() {
    return pill(Tone::critical, 4, 5, QString::fromUtf8("4% — plug in now"), "d");
}
// No minutes and no detail: once charging, there is no time left to announce.
StickyAlert chargingPill() {
    return pill(Tone::charging, 4, std::nullopt, "Charging", "");
}

SmartAlert stickyCard(AlertKind kind, qint64 percent, const QString& title) {
    SmartAlert card;
    card.kind = kind;
    card.percent = percent;
    card.title = title;
    card.detail = "d";
    card.sticky = true;
    return card;
}
SmartAlert criticalCard() {
    return stickyCard(AlertKind::critical, 4, QString::fromUtf8("4% — plug in now"));
}
SmartAlert lowCard() {
    return stickyCard(AlertKind::lowPredictive, 18, "About 22m left");
}

// A presenter on its own clock that counts the dismissals it reports.
struct Island {
    // The callback keeps `this`, so an Island has to stay where it was built; moving or copying it
    // would leave the callback pointing at the old object.
    Island() {
        presenter.onStickyDismissed = [this] { ++dismissals; };
    }
    void advance(double seconds) { clock.advance(seconds); }
    Face face() const { return presenter.face(); }
    // False as well when no card is up. The sticky flag is what tells a warning's card from a
    // plain alert's.
    bool cardIs(bool sticky) {
        return presenter.stage().card() && presenter.stage().card()->sticky == sticky;
    }

    // Declared before the presenter, which is given its address: members are built in this order
    // and destroyed in reverse, so the clock outlives its user.
    SmartAlertPresenter::ManualClock clock;
    SmartAlertPresenter presenter{&clock};
    int dismissals = 0;
};

// Shows `shown`'s sticky card, then the pill itself once the card's linger is over.
std::unique_ptr<Island> makeIslandPresenter(const StickyAlert& shown) {
    // On the heap, so the addresses held by the callback and the presenter stay valid when the
    // island is handed to the caller.
    auto island = std::make_unique<Island>();
    // The card goes first and the live state second, as one warning; once the linger has passed,
    // the live state is what remains as the pill.
    island->presenter.present(shown.card());
    island->presenter.updateSticky(shown);
    island->advance(SmartAlertPresenter::kLingerSeconds);
    return island;
}

}  // namespace

void testNotchIsland() {
    const SmartAlert heat = SmartAlertSamples::sample("heat");
    {
        Island island;
        island.presenter.present(heat);
        check("island: a card drops", island.face() == Face::card);
        island.advance(4.5);
        check("island: a plain card leaves after its linger", island.face() == Face::hidden);
    }
    {
        auto a = makeIslandPresenter(lowPill());
        // Held by reference so that the check after the update below reads the new 17 and not a
        // copied 18.
        const std::optional<StickyAlert>& sticky = a->presenter.stage().sticky();
        check("island: the sticky card collapses into the pill",
              a->face() == Face::pill && sticky && *sticky == lowPill());
        a->presenter.updateSticky(lowerPill());
        check("island: the pill updates in place",
              a->face() == Face::pill && sticky && sticky->percent == 17);
    }
    {
        auto b = makeIslandPresenter(lowPill());
        // No updateSticky() follows, so the live state is still the low warning while the critical
        // card is up. The announcement has to be built from the card.
        b->presenter.present(criticalCard());
        const std::optional<QString>& said = b->presenter.lastAnnouncement();
        // Built from tone and percentage alone, with no minutes or title, and compared as a
        // beginning only, so the words that follow are free to differ.
        const QString expected = pill(Tone::critical, 4, std::nullopt, "", "").announcement();
        check("island: VoiceOver hears critical, not the stale low label", said && said->startsWith(expected),
              said.value_or("nil"));
    }
    {
        Island c;
        c.presenter.present(lowCard());
        c.presenter.updateSticky(lowPill());
        // The plain alert has to wait behind the warning's card. When the warning turns to
        // charging and its 1.8 s are over, the waiting card must come up instead of being lost
        // with the warning.
        c.presenter.present(heat);
        c.presenter.updateSticky(chargingPill());
        c.advance(1.8);
        check("island: a card queued behind the warning shows after charging",
              c.face() == Face::card && c.cardIs(false), islandFaceName(c.face()));
    }
    {
        auto d = makeIslandPresenter(lowPill());
        d->presenter.present(criticalCard());
        // Card and live state both turn critical here, so the pill that comes back after the
        // linger carries the new tone.
        d->presenter.updateSticky(criticalPill());
        check("island: critical re-expands the pill", d->face() == Face::card && d->cardIs(true));
        d->advance(4.5);
        const std::optional<StickyAlert>& sticky = d->presenter.stage().sticky();
        check("island: and collapses back, red",
              d->face() == Face::pill && sticky && sticky->tone == Tone::critical);
    }
    {
        auto e = makeIslandPresenter(lowPill());
        e->presenter.updateSticky(chargingPill());
        const std::optional<StickyAlert>& sticky = e->presenter.stage().sticky();
        check("island: charging shows green on the pill",
              e->face() == Face::pill && sticky && sticky->tone == Tone::charging);
        // The warning runs out by itself after the green moment, so no live state remains and no
        // dismissal is counted.
        e->advance(1.8);
        check("island: then leaves",
              e->face() == Face::hidden && !e->presenter.liveSticky() && e->dismissals == 0);
    }
    {
        auto f = makeIslandPresenter(lowPill());
        // With only the pill up, closing it closes the warning itself, and that is reported once.
        f->presenter.dismiss();
        check("island: dismissing the pill hides it and tells the engine",
              f->face() == Face::hidden && f->dismissals == 1);
    }
    {
        auto g = makeIslandPresenter(lowPill());
        g->presenter.present(heat);
        check("island: another alert expands out of the pill", g->face() == Face::card && g->cardIs(false));
        g->advance(4.5);
        check("island: and hands back to the pill", g->face() == Face::pill && g->dismissals == 0);
    }
    {
        auto h = makeIslandPresenter(lowPill());
        h->presenter.present(heat);
        // The plain card is on top, so the close applies to it alone: the pill returns and nothing
        // is reported.
        h->presenter.dismiss();
        check("island: closing that other alert keeps the pill",
              h->face() == Face::pill && h->dismissals == 0);
    }
    {
        auto i = makeIslandPresenter(lowPill());
        i->presenter.hoverChanged(true);
        i->advance(0.35);
        check("island: hover expands the pill into the card",
              i->face() == Face::card && i->presenter.stage().showsClose());
        i->presenter.hoverChanged(false);
        i->advance(0.5);
        check("island: leaving collapses it again",
              i->face() == Face::pill && !i->presenter.stage().showsClose());
    }
    {
        auto j = makeIslandPresenter(lowPill());
        j->presenter.hoverChanged(true);
        // The pointer leaves after 0.2 s, less than the 0.35 s allowed in the scene above. The 2 s
        // that follow let an expansion still pending fire, so a timer that was not cancelled would
        // show up as a card.
        j->advance(0.2);
        j->presenter.hoverChanged(false);
        j->advance(2);
        check("island: a fly-by does not bloom", j->face() == Face::pill);
    }
    {
        Island k;
        k.presenter.present(heat);
        k.presenter.hoverChanged(true);
        // Far beyond the 4.5 s linger, so only the hover can be holding the card. After the
        // pointer leaves, a further 4.5 s must be enough to hide it.
        k.advance(20);
        check("island: a card under the pointer stays", k.face() == Face::card);
        k.presenter.hoverChanged(false);
        k.advance(4.5);
        check("island: and leaves once the pointer does", k.face() == Face::hidden);
    }
    {
        Island l;
        l.presenter.updateSticky(lowPill());
        check("island: a live warning with nothing on screen shows the pill", l.face() == Face::pill);
    }
    {
        auto m = makeIslandPresenter(lowPill());
        // An empty state means the warning is over, not that someone closed it, so the count stays
        // at 0.
        m->presenter.updateSticky(std::nullopt);
        check("island: the warning ending quietly hides it", m->face() == Face::hidden && m->dismissals == 0);
    }
    {
        Island n;
        // The green pill needs a warning before it; without one the update must leave neither a
        // face nor live state.
        n.presenter.updateSticky(chargingPill());
        check("island: no green confirmation for a warning that was never shown",
              n.face() == Face::hidden && !n.presenter.liveSticky());
    }
    {
        Island o;
        o.presenter.present(heat);
        // Waits behind the heat card. The critical card arrives last and must still be the one
        // showing when the heat card's time is up.
        o.presenter.present(SmartAlertSamples::sample("charge"));
        o.presenter.present(criticalCard());
        o.presenter.updateSticky(criticalPill());
        o.advance(4.5);
        check("island: a sticky warning jumps the queue", o.face() == Face::card && o.cardIs(true));
    }
}

}  // namespace SelfTest
