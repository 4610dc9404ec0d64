/*
 * Checks that pictures kept between backdrops never show through in a later render. Each state is
 * rendered twice, first with what the state before left in KeptPictures and then after a clear,
 * and both images must be equal.
 */
#include "panel/arrow_backdrop_view.h"

#include "platform/render.h"
#include "ui/blur_layer.h"
#include "ui/view_appearance.h"

#include <gtest/gtest.h>

namespace {

// The backdrop keeps its picture across openings: whatever it was shown with before, a render
// is what a backdrop painted afresh in the same state shows.
TEST(ArrowBackdropViewTest, ShowsItsStateWhateverItKeptBefore) {
    struct State {
        const char* name;
        double arrowX;
        PanelGeometry::ArrowEdge edge;
        Appearance look;
        QSize size;
        double scale;
    };
    // Each state changes one thing from the one before it, so a property ignored by the kept
    // picture shows up under its own name.
    const State states[] = {
        {"light", 120, PanelGeometry::ArrowEdge::Top, Appearance::Light, {400, 300}, 1},
        {"arrow moved", 260.5, PanelGeometry::ArrowEdge::Top, Appearance::Light, {400, 300}, 1},
        {"dark", 260.5, PanelGeometry::ArrowEdge::Top, Appearance::Dark, {400, 300}, 1},
        {"taller", 260.5, PanelGeometry::ArrowEdge::Top, Appearance::Dark, {400, 340}, 1},
        {"arrow below", 260.5, PanelGeometry::ArrowEdge::Bottom, Appearance::Dark, {400, 340}, 1},
        {"twice the scale", 260.5, PanelGeometry::ArrowEdge::Bottom, Appearance::Dark, {400, 340}, 2},
    };
    const auto render = [](const State& state) {
        // The view is new on each call, so anything kept has to live outside it.
        ArrowBackdropView backdrop;
        backdrop.resize(state.size);
        backdrop.setArrowX(state.arrowX);
        backdrop.setArrowEdge(state.edge);
        ViewAppearance::set(&backdrop, state.look);
        return renderToImage(&backdrop, state.scale);
    };
    KeptPictures::clear();
    QImage before;
    for (const State& state : states) {
        const QImage shown = render(state);
        KeptPictures::clear();
        EXPECT_EQ(shown, render(state)) << state.name;
        // The first state is compared with a null image and differs from it in any case.
        EXPECT_NE(shown, before) << state.name;
        before = shown;
    }
}

}  // namespace
