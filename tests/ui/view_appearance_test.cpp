#include "ui/view_appearance.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <utility>

namespace {

// Counts the appearance changes it is told, as a view rebuilding its colours would.
class Listener : public QWidget {
public:
    using QWidget::QWidget;
    int told = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() == ViewAppearance::changeEventType()) ++told;
        return QWidget::event(event);
    }
};

// A panel's content is built, given the look, put into its window and the window given the look:
// each widget hears of it once. Only a real change is told again, to the widgets it changes.
TEST(ViewAppearanceTest, EachWidgetIsToldOnlyAChangeOfItsOwnAppearance) {
    QWidget window;
    auto* content = new QWidget;
    auto* leaf = new Listener(new Listener(content));
    auto* card = static_cast<Listener*>(leaf->parentWidget());
    ViewAppearance::set(content, Appearance::Dark);
    EXPECT_EQ(leaf->told, 1);

    content->setParent(&window);
    ViewAppearance::set(&window, Appearance::Dark);
    ViewAppearance::set(content, Appearance::Dark);
    EXPECT_EQ(leaf->told, 1) << "moved and set again within the same look";

    ViewAppearance::set(&window, Appearance::Light);
    EXPECT_EQ(leaf->told, 1) << "the content keeps its own dark";
    ViewAppearance::set(content, Appearance::Light);
    EXPECT_EQ(leaf->told, 2);
    EXPECT_EQ(ViewAppearance::of(leaf), Appearance::Light);

    // Moved under a dark one: the moved card's widgets learn it from the move.
    auto* dark = new QWidget(&window);
    ViewAppearance::set(dark, Appearance::Dark);
    card->setParent(dark);
    EXPECT_EQ(leaf->told, 3);
    EXPECT_EQ(ViewAppearance::of(leaf), Appearance::Dark);
}

// A view that, told of a change, sets another look on the tree above it (a pane that follows what
// its window shows): the widgets told after it in the same pass take that look, not the one the
// pass started with.
TEST(ViewAppearanceTest, ALookSetAboveWhileTellingReachesTheWidgetsToldAfter) {
    class SetsAbove : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        bool event(QEvent* event) override {
            if (event->type() == ViewAppearance::changeEventType() && ViewAppearance::of(this) == Appearance::Dark)
                ViewAppearance::set(parentWidget(), Appearance::Light);
            return QWidget::event(event);
        }
    };
    QWidget window;
    new SetsAbove(&window);
    auto* later = new Listener(new QWidget(&window));
    ViewAppearance::set(&window, Appearance::Dark);
    EXPECT_EQ(ViewAppearance::of(later), Appearance::Light);
    EXPECT_EQ(later->told, 1) << "told once, of the look it ends with";
}

// A view that, told of a change, moves the tree it lies in under a light window (a pane handed to
// another window): the widgets told after it in the same pass are told the look they have there,
// not the one the pass found for their old place.
TEST(ViewAppearanceTest, ATreeMovedWhileTellingIsToldItsNewLookOnce) {
    class MovesItsTree : public QWidget {
    public:
        QWidget* destination = nullptr;

    protected:
        bool event(QEvent* event) override {
            if (event->type() == ViewAppearance::changeEventType() && destination != nullptr) {
                QWidget* tree = parentWidget();
                destination = std::exchange(destination, nullptr);
                tree->setParent(destination);
            }
            return QWidget::event(event);
        }
    };
    QWidget light;
    ViewAppearance::set(&light, Appearance::Light);
    QWidget window;
    auto* tree = new QWidget(&window);
    auto* mover = new MovesItsTree;
    mover->setParent(tree);
    auto* leaf = new Listener(tree);
    mover->destination = &light;
    ViewAppearance::set(&window, Appearance::Dark);
    EXPECT_EQ(tree->parentWidget(), &light);
    EXPECT_EQ(ViewAppearance::of(leaf), Appearance::Light);
    EXPECT_EQ(leaf->told, 1) << "told only of the light where it ended";
}

// A widget made where a deleted one was takes nothing of the deleted one's: neither the
// appearance set on it nor the one it was told.
TEST(ViewAppearanceTest, AWidgetAtADeletedOnesAddressStartsAfresh) {
    auto* first = new Listener;
    ViewAppearance::set(first, Appearance::Dark);
    const void* address = first;
    delete first;
    auto* second = new Listener;
    const std::unique_ptr<Listener> owned(second);
    if (static_cast<const void*>(second) != address) GTEST_SKIP() << "the allocator gave another address";
    EXPECT_EQ(ViewAppearance::of(second), Appearance::Light);
    ViewAppearance::set(second, Appearance::Dark);
    EXPECT_EQ(second->told, 1);
}

}  // namespace
