// The stay-awake card's controls: the buttons over its switch, its durations and the safety net's
// information lie where the card draws them, from its first size on and across its changes.
#include "tabs/keep_awake_card.h"
#include "power/keep_awake.h"
#include "power/stay_awake_fakes.h"
#include "power/wide_awake_rig.h"
#include "tabs/keep_awake_segmented_control.h"
#include "event_wait.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Where each of the card's controls lies, in the card's coordinates, by name.
QMap<QString, QRect> controlPlaces(const KeepAwakeCard& card) {
    QMap<QString, QRect> places;
    const auto* control = card.findChild<KeepAwakeSegmentedControl*>();
    places.insert("switch", QRect(control->mapTo(&card, QPoint()), control->size()));
    for (const QAbstractButton* button : card.findChildren<QAbstractButton*>()) {
        if (!button->objectName().startsWith("awake-") || button->isHidden()) continue;
        places.insert(button->objectName(), QRect(button->mapTo(&card, QPoint()), button->size()));
    }
    return places;
}

// The card as a page holds it, at its width: a state set before it was first sized, then changes
// while it shows. After each, the controls lie where a fresh placing at the same width puts them
// (the card narrowed and widened back), and a state with durations has a button on each.
TEST(KeepAwakeCardControls, LieWhereTheCardDrawsThemFromItsFirstSizeOn) {
    WideAwakeRig rig;
    FakeDisplayAwake display;
    KeepAwake keep{display, rig.scheduler, rig.clock};
    std::unique_ptr<WideAwake> wide = rig.make();
    wide->configure(WideAwake::Mode::interactive);
    wide->start(60);

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new KeepAwakeCard(&keep, wide.get());
    column->addWidget(card);
    window.resize(368, window.sizeHint().height());
    window.show();
    ASSERT_TRUE(waitFor([&] { return card->isVisible() && card->width() == 368; }));

    const auto placedAfresh = [&] {
        card->setFixedWidth(300);
        card->setFixedWidth(368);
        window.layout()->activate();
        return controlPlaces(*card);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        qsizetype durations;
        bool information;
    };
    const Step steps[] = {
        {"awake with the lid closed, set before the first size", [] {}, 4, true},
        {"the screen kept awake",
         [&] {
             wide->stop(WideAwake::EndReason::user);
             keep.start(30);
         },
         4, false},
        {"off", [&] { keep.stop(); }, 0, false},
        {"awake with the lid closed again", [&] { wide->start(120); }, 4, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        window.layout()->activate();
        const QMap<QString, QRect> places = controlPlaces(*card);
        EXPECT_EQ(places, placedAfresh());
        qsizetype durations = 0;
        for (const QString& name : places.keys()) durations += name.startsWith("awake-chip-");
        EXPECT_EQ(durations, step.durations);
        EXPECT_EQ(places.contains("awake-safety-info"), step.information);
        EXPECT_NE(places.value("switch").width(), 0);
    }
}

}  // namespace
