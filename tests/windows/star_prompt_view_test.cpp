#include "windows/star_prompt_view.h"

#include "approved_image.h"
#include "mouse_clicks.h"
#include "platform/render.h"
#include "test_support.h"
#include "ui/render_flags.h"
#include "windows/launch_window.h"

#include <gtest/gtest.h>

namespace {

const RepositoryAddress kRepository = *RepositoryAddress::parse("https://github.com/kestrin-app/brightwell");

// Sets the asset-render flag for a scope.
struct AssetRender {
    bool previous = RenderFlags::assetRenderMode;
    explicit AssetRender(bool on) { RenderFlags::assetRenderMode = on; }
    ~AssetRender() { RenderFlags::assetRenderMode = previous; }
};

void clickAt(QWidget& widget, const QPointF& point) {
    pressAndRelease(widget, point, point);
}

TEST(StarPromptView, TheCardAndTheStarButtonStarNotNowDismisses) {
    int stars = 0;
    int dismissals = 0;
    StarPromptView view([&] { ++stars; }, [&] { ++dismissals; }, kRepository);
    const StarPromptView::Layout layout = view.layOut();
    clickAt(view, layout.card.topLeft() + QPointF(3, 3));
    clickAt(view, layout.card.center());
    clickAt(view, layout.starButton.center());
    EXPECT_EQ(stars, 3) << "anywhere on the card stars";
    clickAt(view, layout.notNow.center());
    EXPECT_EQ(dismissals, 1);
    clickAt(view, QPointF(5, layout.title.center().y()));
    EXPECT_EQ(stars + dismissals, 4) << "the background is no button";
}

TEST(StarPromptView, TheBadgeEntersAtOnceUnderReducedMotionOrInAnAssetRender) {
    {
        StarPromptView view([] {}, [] {}, kRepository);
        view.setReduceMotion([] { return true; });
        LaunchWindow window(&view, view.sizeHint(), {});
        window.present();
        EXPECT_TRUE(view.badgeIn());
        EXPECT_EQ(view.badgePresence(), 1) << "fully visible in the first frame";
        EXPECT_FALSE(view.isAnimating());
        window.dismiss();
        view.setParent(nullptr);
    }
    {
        StarPromptView view([] {}, [] {}, kRepository);
        view.setReduceMotion([] { return false; });
        LaunchWindow window(&view, view.sizeHint(), {});
        window.present();
        EXPECT_TRUE(view.badgeIn());
        EXPECT_EQ(view.badgePresence(), 0) << "it springs in after a moment";
        EXPECT_TRUE(view.isAnimating());
        window.dismiss();
        EXPECT_FALSE(view.isAnimating()) << "hidden, nothing runs";
        EXPECT_EQ(view.badgePresence(), 1);
        view.setParent(nullptr);
    }
    AssetRender asset(true);
    StarPromptView view([] {}, [] {}, kRepository);
    view.setReduceMotion([] { return false; });
    view.appear();
    EXPECT_EQ(view.badgePresence(), 1);
    EXPECT_EQ(view.layOut().icon.top(), 38) << "an asset render leaves 38 points above the badge";
}

TEST(StarPromptView, TheExplanationWrapsWithinItsWidthAndTheRowsFit) {
    StarPromptView view([] {}, [] {}, kRepository);
    view.resize(view.sizeHint());
    const StarPromptView::Layout layout = view.layOut();
    EXPECT_EQ(layout.explanation.width(), 296);
    EXPECT_GT(layout.explanation.height(), 30) << "two lines at least";
    EXPECT_EQ(layout.icon.top(), 10);
    EXPECT_NEAR(layout.notNow.bottom() + 20, view.fittingHeight(), 1e-6);
    EXPECT_EQ(layout.card.left(), 32);
    EXPECT_EQ(layout.card.width(), 376);
    EXPECT_EQ(layout.badge.right(), layout.icon.right() + 4);
    EXPECT_EQ(layout.badge.bottom(), layout.icon.bottom() + 2);

    StarPromptView withoutPage([] {}, [] {}, std::nullopt);
    EXPECT_TRUE(withoutPage.layOut().card.isEmpty());
    EXPECT_LT(withoutPage.fittingHeight(), view.fittingHeight());
}

TEST(StarPromptViewRender, AnAssetRenderAtTwiceTheScale) {
    ScopedLocale english(kEnglish);
    AssetRender asset(true);
    StarPromptView view([] {}, [] {}, kRepository);
    view.resize(StarPromptView::kWidth, static_cast<int>(std::ceil(view.fittingHeight())));
    view.appear();
    const QImage image = renderToImage(&view, 2);
    ASSERT_EQ(image.width(), 880);
    expectMatchesApproved(image, "windows/star-prompt@2x");
}

}  // namespace
