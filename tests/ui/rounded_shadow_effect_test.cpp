/*
 * Compares quickly made shadows with slower references, pixel by pixel. The first test sets the
 * kept picture against wholeBlur, and the second sets the stretched pieces against the full
 * picture. The last builds two ShadowScene windows, one shadowed by a graphics effect and one by a
 * separate widget, and puts both through the same changes. Those steps run in order: each starts
 * from the geometry and stacking that the one before left behind.
 */
#include "ui/rounded_shadow_effect.h"

#include "deferred_deletes.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The shadow blurred over the whole shape, the slow way.
QImage wholeBlur(const QSizeF& size, double cornerRadius, const Shadow& shadow, double scale) {
    const double reach = BlurLayer::reach(shadow.radius);
    // The offset moves the shape and area moves with it, so the image's top left stands for offset
    // minus reach, the origin the first test expects from picture().
    const QRectF shape(QPointF(shadow.offset), size);
    const QRectF area = shape.adjusted(-reach, -reach, reach, reach);
    // Rounding up gives a partly covered last pixel its place: a width of 201.5 at scale 1.5 is
    // 302.25 pixels even before the margins.
    QImage image(static_cast<int>(std::ceil(area.width() * scale)), static_cast<int>(std::ceil(area.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter target(&image);
    target.translate(-area.topLeft());
    BlurLayer layer(target, area);
    layer.painter().setPen(Qt::NoPen);
    layer.painter().setBrush(shadow.color);
    layer.painter().drawRoundedRect(shape, cornerRadius, cornerRadius);
    // The blur works on what the layer already holds, so it must follow the shape and precede
    // drawInto.
    layer.blur(shadow.radius);
    layer.drawInto(target);
    target.end();
    return image;
}

// Gives the widest gap found in a single channel, not a sum: alpha off by 1 and red off by 3 give
// 3. The loops take their bounds from a, so b must be at least as large.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

TEST(RoundedShadowEffectTest, TheKeptPictureIsTheShadowOfTheWholeShape) {
    struct Case {
        const char* name;
        QSizeF size;
        double cornerRadius;
        Shadow shadow;
        double scale;
    };
    const QColor grey(0, 0, 0, 72);
    const Case cases[] = {
        {"a tall card at 2x", {368, 329}, 14, {grey, 3, {0, 1}}, 2},
        {"a wide strip at 1x", {300, 40}, 12, {grey, 3, {0, 1}}, 1},
        {"at one and a half", {201.5, 97.25}, 14, {grey, 3, {0, 1}}, 1.5},
        {"a large blur and offset", {240, 180}, 20, {QColor(30, 80, 200, 150), 16, {2, 6}}, 2},
        {"too small to leave anything out", {30, 24}, 10, {grey, 3, {0, 1}}, 2},
        {"no blur", {120, 90}, 8, {grey, 0, {0, 1}}, 2},
        // Blurred corners are kept for later shapes: only alike ones may share them.
        {"a taller card with the first one's corners", {368, 512}, 14, {grey, 3, {0, 1}}, 2},
        {"the first card in another colour", {368, 329}, 14, {QColor(200, 0, 0, 72), 3, {0, 1}}, 2},
        {"the first card at 1x", {368, 329}, 14, {grey, 3, {0, 1}}, 1},
        {"the first card with a rounder corner", {368, 329}, 16, {grey, 3, {0, 1}}, 2},
    };
    // The order of the cases matters: the later ones look for corners wrongly reused from the
    // first card, which must have been drawn before them.
    for (const Case& c : cases) {
        QPointF origin;
        const QImage kept = RoundedShadowEffect::picture(c.size, c.cornerRadius, c.shadow, c.scale, &origin);
        const QImage whole = wholeBlur(c.size, c.cornerRadius, c.shadow, c.scale);
        const double reach = BlurLayer::reach(c.shadow.radius);
        EXPECT_EQ(origin, c.shadow.offset - QPointF(reach, reach)) << c.name;
        // Stops the test on a size mismatch, since largestDifference would otherwise read outside
        // the smaller image.
        ASSERT_EQ(kept.size(), whole.size()) << c.name;
        EXPECT_EQ(kept.devicePixelRatio(), c.scale) << c.name;
        // One level out of 255 is allowed for rounding between the two ways of blurring.
        EXPECT_LE(largestDifference(kept, whole), 1) << c.name;
    }
}

// Drawn in pieces, wherever it falls on the device's pixels, the shadow shows the pixels of its
// full picture drawn there.
TEST(RoundedShadowEffectTest, ThePiecesShowTheFullPicture) {
    const Shadow shadow{QColor(0, 0, 0, 72), 3, {0, 1}};
    const QSizeF size(368, 329);
    for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        QPointF origin;
        const StretchedShadow pieces = RoundedShadowEffect::stretched(size, 14, shadow, scale, &origin);
        // With nothing left out of the pieces, the comparison below would not exercise any
        // stretching, so both directions must have some.
        ASSERT_GT(pieces.extraX, 0);
        ASSERT_GT(pieces.extraY, 0);
        const QImage full = RoundedShadowEffect::picture(size, 14, shadow, scale, &origin);
        // The positions mix whole and fractional device pixels: 10.5 is pixel 21 at scale 2, while
        // 3.3 at 1.25 falls on 4.125.
        for (const QPointF at : {QPointF(0, 0), QPointF(10.5, 7.25), QPointF(3.3, 12.7), QPointF(0.125, 0.875)}) {
            const auto drawn = [&](const std::function<void(QPainter&)>& draw) {
                QImage image(QSizeF((size.width() + 40) * scale, (size.height() + 40) * scale).toSize(),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(scale);
                image.fill(QColor(236, 236, 240));
                QPainter painter(&image);
                draw(painter);
                return image;
            };
            const QImage whole = drawn([&](QPainter& painter) { painter.drawImage(at, full); });
            const QImage inPieces = drawn([&](QPainter& painter) { pieces.draw(painter, at); });
            // No tolerance here, unlike the comparison with wholeBlur: a seam or a shifted piece
            // would show as a difference of at least 1.
            EXPECT_EQ(largestDifference(inPieces, whole), 0) << scale << " at " << at.x() << "," << at.y();
        }
    }
}

// A card painting a rounded rectangle over a grey window, its shadow cast either way.
struct CardCorner : QWidget {
    using QWidget::QWidget;
    // The corners outside the arc stay unpainted, so the window and the shadow show through there.
    // The radius of 16 has to match the one ShadowScene gives the shadow.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(60, 140, 90));
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

// The window comes first because the initializers of card and below take it as parent. It owns
// both, so the pointers here are not deleted by the scene.
struct ShadowScene {
    QWidget window;
    CardCorner* card = new CardCorner(&window);
    QWidget* below = new QWidget(&window);  // a later sibling the shadow reaches under
    RoundedShadowView* view = nullptr;

    explicit ShadowScene(bool asView) {
        const Shadow shadow{QColor(20, 90, 50, 64), 12, {0, 5}};
        fillWindow(window, QColor(236, 236, 240));
        window.resize(300, 200);
        card->setGeometry(30, 20, 220, 70);
        // The card ends at y 90 and its shadow's shape, 5 lower, at 95. The blur has to spread
        // over the 15 left to reach this sibling, which lies above the card because it was created
        // later.
        below->setGeometry(0, 110, 300, 90);
        fillWindow(*below, QColor(250, 250, 250));
        if (asView)
            view = new RoundedShadowView(card, 16, shadow);
        else
            card->setGraphicsEffect(new RoundedShadowEffect(16, shadow, card));
        window.show();
        QCoreApplication::processEvents();
    }
    // A widget shown again asks for its repaint from within the events that show it: two turns.
    QImage shown() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return shownPicture(window);
    }
};

// The shadow drawn by a widget of its own shows what the effect showed, and follows the card's
// place, size, visibility and stacking.
TEST(RoundedShadowViewTest, ShowsWhatTheEffectShowedWhereverTheCardGoes) {
    ShadowScene effect(false);
    ShadowScene view(true);
    EXPECT_LE(largestDifference(view.shown(), effect.shown()), 1);

    // Both scenes must get each change, or the next comparison would measure the change and not
    // the shadow.
    const auto bothDo = [&](const std::function<void(ShadowScene&)>& change) {
        change(effect);
        change(view);
    };
    // The card now ends at y 150, 40 past the sibling's top edge, so the sibling covers part of
    // the card as well as its shadow.
    bothDo([](ShadowScene& scene) { scene.card->setGeometry(50, 60, 180, 90); });
    EXPECT_LE(largestDifference(view.shown(), effect.shown()), 1) << "moved into the sibling below";
    // The shadow has to rise with the card: over the sibling, yet still under the card itself.
    bothDo([](ShadowScene& scene) { scene.card->raise(); });
    EXPECT_LE(largestDifference(view.shown(), effect.shown()), 1) << "raised over it";
    bothDo([](ShadowScene& scene) { scene.card->hide(); });
    // Checked before shown() runs any events, so the view must hide during the card's own hide().
    EXPECT_FALSE(view.view->isVisible());
    EXPECT_LE(largestDifference(view.shown(), effect.shown()), 1) << "hidden";
    bothDo([](ShadowScene& scene) { scene.card->show(); });
    EXPECT_TRUE(view.view->isVisible());
    EXPECT_LE(largestDifference(view.shown(), effect.shown()), 1) << "shown again";
    // Changed in one scene alone: a difference above 8 shows that the new colour is painted and
    // that the comparison can tell two shadows apart.
    view.view->setColor(QColor(200, 30, 30, 90));
    EXPECT_GT(largestDifference(view.shown(), effect.shown()), 8) << "a new colour";

    // It goes with the card: to another parent, and away when the card is deleted.
    QWidget other;
    view.card->setParent(&other);
    // The view is the card's sibling, not its child, so Qt does not move it along; it has to
    // follow the card by itself.
    EXPECT_EQ(view.view->parentWidget(), &other);
    // The plain pointer in the scene would dangle once the view is gone, while a QPointer turns
    // null.
    QPointer<RoundedShadowView> shadow = view.view;
    delete view.card;
    // Deletions put off with deleteLater are carried out here, so the check holds whether the view
    // goes at once or later.
    flushDeferredDeletes();
    EXPECT_TRUE(shadow.isNull());
}

}  // namespace
