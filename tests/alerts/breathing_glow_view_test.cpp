#include "alerts/breathing_glow_view.h"
#include "platform/render.h"
#include "platform/uptime.h"
#include "ui/system_colors.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include "test_paths.h"

namespace {

const DynamicColor kGreen = SystemColors::green;
constexpr int kViewWidth = 82;
constexpr int kViewHeight = 60;
constexpr double kViewScale = 2;

bool breathes(const GlowLayer& layer) {
    return layer.animation(BreathingGlowView::breatheKey) != nullptr;
}

struct Host {
    ManualUptime uptime{100};
    QWidget window;
    QWidget* content = new QWidget(&window);

    Host() {
        window.resize(120, 80);
        content->resize(120, 80);
    }
};

TEST(BreathingGlowView, BreathesOnlyInAWindowAndReturnsWithoutANewConfigure) {
    Host host;
    BreathingGlowView glow(&host.uptime);
    glow.configure(kGreen, std::nullopt);
    EXPECT_TRUE(glow.wanted);
    EXPECT_FALSE(glow.running);
    EXPECT_FALSE(breathes(glow.line));
    EXPECT_EQ(glow.line.shadowOpacity, 0.45);
    EXPECT_EQ(glow.halo.shadowRadius, 3.5 * 2.3);

    glow.setParent(host.content);
    ASSERT_TRUE(breathes(glow.line));
    ASSERT_TRUE(breathes(glow.halo));
    EXPECT_TRUE(glow.running);
    const AnimationGroup halo = *glow.halo.animation(BreathingGlowView::breatheKey);
    ASSERT_EQ(halo.animations.size(), 2);
    EXPECT_EQ(halo.animations[0], (BasicAnimation{"shadowOpacity", 0.45 * 0.55, 0.55}));
    EXPECT_EQ(halo.animations[1].toValue, 16.099999999999998);

    glow.setParent(nullptr);
    EXPECT_FALSE(glow.running);
    EXPECT_FALSE(breathes(glow.line));
    EXPECT_FALSE(breathes(glow.halo));
    host.uptime.advance(3);
    glow.setParent(host.content);
    ASSERT_TRUE(breathes(glow.line));
    EXPECT_EQ(glow.line.animation(BreathingGlowView::breatheKey)->beginSeconds, 103);  // from the rest state

    BreathingGlowLine::dismantleView(glow);
    EXPECT_FALSE(glow.wanted);
    EXPECT_FALSE(glow.running);
    EXPECT_FALSE(breathes(glow.line) || breathes(glow.halo));
    glow.setParent(nullptr);
    glow.setParent(host.content);  // torn down: returning starts nothing
    EXPECT_FALSE(breathes(glow.line));
    glow.setParent(nullptr);
}

TEST(BreathingGlowView, ConfigureRestartsOnlyOnAPhaseChangeOrWhenNothingRuns) {
    Host host;
    BreathingGlowView glow(&host.uptime);
    glow.setParent(host.content);
    glow.configure(kGreen, std::nullopt);
    ASSERT_TRUE(breathes(glow.line));

    host.uptime.advance(1);
    glow.configure(kGreen, std::nullopt);  // same: keeps the breath it has
    EXPECT_EQ(glow.line.animation(BreathingGlowView::breatheKey)->beginSeconds, 100);
    const DynamicColor red = SystemColors::red;
    glow.configure(red, std::nullopt);  // a colour alone recolours without a jump
    EXPECT_EQ(glow.line.animation(BreathingGlowView::breatheKey)->beginSeconds, 100);
    EXPECT_EQ(glow.line.backgroundColor, red.resolve(Appearance::Light));
    EXPECT_EQ(glow.halo.shadowColor, red.resolve(Appearance::Light));

    glow.configure(red, 0.0);  // frozen at rest
    EXPECT_TRUE(glow.running);
    EXPECT_FALSE(breathes(glow.line));
    EXPECT_EQ(glow.line.shadowOpacity, 0.45);
    EXPECT_EQ(glow.line.shadowRadius, 3.5);
    EXPECT_NEAR(glow.halo.shadowOpacity, 0.2475, 1e-12);
    EXPECT_NEAR(glow.halo.shadowRadius, 8.05, 1e-12);

    glow.configure(red, 1.0);
    EXPECT_EQ(glow.line.shadowOpacity, 1.0);
    EXPECT_EQ(glow.line.shadowRadius, 7.0);
    EXPECT_EQ(glow.halo.shadowRadius, 7.0 * 2.3);

    host.uptime.advance(1);
    glow.configure(red, std::nullopt);  // back to breathing: a new breath from now
    ASSERT_TRUE(breathes(glow.line));
    EXPECT_EQ(glow.line.animation(BreathingGlowView::breatheKey)->beginSeconds, 102);
    glow.setParent(nullptr);
}

TEST(BreathingGlowView, TicksOnlyWhileBreathingAndVisible) {
    Host host;
    auto* glow = new BreathingGlowView(&host.uptime);
    glow->setParent(host.content);
    glow->configure(kGreen, std::nullopt);
    EXPECT_FALSE(glow->isTicking());  // breathing, but nobody sees it
    host.window.show();
    EXPECT_TRUE(glow->isTicking());
    host.window.hide();
    EXPECT_FALSE(glow->isTicking());
    host.window.show();
    EXPECT_TRUE(glow->isTicking());
    glow->configure(kGreen, 1.0);  // frozen: nothing moves
    EXPECT_FALSE(glow->isTicking());
    glow->configure(kGreen, std::nullopt);
    EXPECT_TRUE(glow->isTicking());
    BreathingGlowLine::dismantleView(*glow);
    EXPECT_FALSE(glow->isTicking());
}

TEST(GlowLayer, BreathFollowsTheEaseInOutCurveThereAndBack) {
    AnimationGroup group;
    group.duration = 2.8;
    group.autoreverses = true;
    group.repeatCount = kRepeatForever;
    group.timingFunction = TimingFunctions::easeInEaseOut;
    group.beginSeconds = 10;
    struct Case {
        double at;
        double progress;
    } cases[] = {{10, 0}, {11.4, 0.5}, {12.8, 1}, {14.2, 0.5}, {15.6, 0}, {10 + 5.6 * 100 + 2.8, 1}};
    for (const Case& c : cases) EXPECT_NEAR(group.progressAt(c.at), c.progress, 1e-6) << c.at;
    // Slow at both ends: a tenth of the way in moves less than a tenth.
    EXPECT_LT(group.progressAt(10.28), 0.05);
}

TEST(BreathingGlowLine, ReadsItsSwitches) {
    EXPECT_TRUE(BreathingGlowLine::oldGlowRequested({"kestrin", "--qaoldglow"}));
    EXPECT_FALSE(BreathingGlowLine::oldGlowRequested({"kestrin"}));
    struct Case {
        QStringList words;
        std::optional<double> phase;
    } cases[] = {
        {{"kestrin", "--qaglowphase", "rest"}, 0.0},
        {{"kestrin", "--qaglowphase", "peak"}, 1.0},
        {{"kestrin", "--qaglowphase", "Peak"}, std::nullopt},
        {{"kestrin", "--qaglowphase"}, std::nullopt},
        {{"kestrin"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BreathingGlowLine::glowPhaseRequested(c.words), c.phase) << c.words.join(' ').toStdString();
}

// The largest difference of any channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (const int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((lineA[x] >> shift) & 0xff) - int((lineB[x] >> shift) & 0xff)));
        }
    }
    return largest;
}

// A breath's frames are blends of pictures blurred once: each stays within a few levels of the
// picture blurred at its phase, and nothing of the glow lies outside the area the view repaints.
TEST(BreathingGlowFrames, BlendsMatchThePictureBlurredAtTheirPhase) {
    for (const Appearance look : {Appearance::Light, Appearance::Dark}) {
        const BreathingGlowFrames::Key key{QSizeF(kViewWidth, kViewHeight), kViewScale, kGreen.resolve(look)};
        BreathingGlowFrames frames;
        frames.prepare(key);
        const QRect reach = frames.reach();
        ASSERT_FALSE(reach.isEmpty());
        EXPECT_LT(reach.width(), kViewWidth * kViewScale) << "the glow fades out before the view's sides";
        for (const double phase : {0.0, 0.06, 0.2, 0.5, 0.81, 0.97, 1.0}) {
            QImage whole = BreathingGlowFrames::drawn(key, phase);
            const QImage blended = frames.at(phase);
            ASSERT_EQ(blended.size(), reach.size());
            EXPECT_LE(largestDifference(blended, whole.copy(reach)), 3) << phase;
            QPainter cut(&whole);
            cut.setCompositionMode(QPainter::CompositionMode_Clear);
            cut.fillRect(QRectF(QPointF(reach.topLeft()) / kViewScale, QSizeF(reach.size()) / kViewScale),
                         Qt::transparent);
            cut.end();
            bool outside = false;
            for (int y = 0; y < whole.height() && !outside; ++y)
                for (int x = 0; x < whole.width() && !outside; ++x) outside = qAlpha(whole.pixel(x, y)) != 0;
            EXPECT_FALSE(outside) << "glow outside the repainted area at " << phase;
        }
    }
}

// The glow's alpha a few points beside the line, in the middle of its height.
int glowAlphaBeside(const QImage& image, double points) {
    const int x = static_cast<int>(std::lround((kViewWidth / 2.0 + points) * kViewScale));
    return qAlpha(image.pixel(x, image.height() / 2));
}

TEST(BreathingGlowRender, PixelsFollowTheModelsOpacityAndRadius) {
    Host host;
    BreathingGlowView rest(&host.uptime);
    rest.resize(kViewWidth, kViewHeight);
    rest.setParent(host.content);
    rest.configure(kGreen, 0.0);
    const QImage restImage = renderToImage(&rest, kViewScale);
    BreathingGlowView peak(&host.uptime);
    peak.resize(kViewWidth, kViewHeight);
    peak.setParent(host.content);
    peak.configure(kGreen, 1.0);
    const QImage peakImage = renderToImage(&peak, kViewScale);

    // The line itself is opaque in both; the glow beside it is brighter and reaches further at
    // the peak.
    EXPECT_EQ(glowAlphaBeside(restImage, 0), 255);
    EXPECT_EQ(glowAlphaBeside(peakImage, 0), 255);
    for (double beside : {3.0, 6.0})
        EXPECT_GT(glowAlphaBeside(peakImage, beside), glowAlphaBeside(restImage, beside) + 10) << beside;
    // The halo's reach: at rest nothing is left 12 points out, at the peak a faint glow.
    EXPECT_EQ(glowAlphaBeside(restImage, 12), 0);
    EXPECT_GT(glowAlphaBeside(peakImage, 12), 4);

    // A running breath: at its start it shows the rest state, half a swing on halfway to the peak.
    BreathingGlowView breathing(&host.uptime);
    breathing.resize(kViewWidth, kViewHeight);
    breathing.setParent(host.content);
    breathing.configure(kGreen, std::nullopt);
    const QImage first = renderToImage(&breathing, kViewScale);
    EXPECT_EQ(first, restImage);
    host.uptime.advance(1.4);
    EXPECT_NEAR(breathing.line.presentedShadowRadius(breathing.now()), 5.25, 1e-6);
    const QImage second = renderToImage(&breathing, kViewScale);
    for (double beside : {3.0, 6.0}) {
        EXPECT_GT(glowAlphaBeside(second, beside), glowAlphaBeside(restImage, beside)) << beside;
        EXPECT_LT(glowAlphaBeside(second, beside), glowAlphaBeside(peakImage, beside)) << beside;
    }
    const QString out = QDir(testpaths::buildDir()).filePath("breathing-glow");
    QDir().mkpath(out);
    // Side by side on the dark panel's grey, to look at.
    QImage sheet(restImage.width() * 3, restImage.height(), QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(kViewScale);
    sheet.fill(QColor(28, 28, 30));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, restImage);
    painter.drawImage(kViewWidth, 0, second);
    painter.drawImage(kViewWidth * 2, 0, peakImage);
    painter.end();
    writePng(sheet, out + "/rest-half-peak@2x.png");
    for (BreathingGlowView* view : {&rest, &peak, &breathing}) view->setParent(nullptr);
}

}  // namespace

namespace {

// A widget counting its paints; it fills itself with `fill` (none: it paints nothing).
class CountingWidget : public QWidget {
public:
    CountingWidget(QWidget* parent, QColor fill) : QWidget(parent), fill_(fill) {}
    int paints = 0;
    void paintOver(QPainter& painter) const {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter painter(this);
        paintOver(painter);
    }

private:
    QColor fill_;
};

// A window with a see-through backdrop and an opaque rounded card; the glow stands across
// the card's rounded end, part of it over the backdrop.
struct GlowScene {
    ManualUptime uptime{100};
    QWidget window;
    CountingWidget* backdrop = new CountingWidget(&window, QColor(40, 40, 43, 120));
    CountingWidget* card = new CountingWidget(backdrop, QColor(20, 110, 60));
    BreathingGlowView* glow = new BreathingGlowView(&uptime);

    explicit GlowScene(bool underlay) {
        fillWindow(window, QColor(230, 230, 235));
        window.resize(220, 100);
        backdrop->setGeometry(0, 0, 220, 100);
        card->setGeometry(10, 20, 160, 60);
        glow->setParent(card);
        glow->setGeometry(110, 0, kViewWidth, 60);
        glow->configure(kGreen, 0.6);
        if (underlay) glow->setUnderlay([this](QPainter& painter) { card->paintOver(painter); });
        glow->raise();
        window.show();
        settle();
    }
    void settle() { QCoreApplication::processEvents(); }
    QImage shown() { return shownPicture(window); }
};

}  // namespace

// Over an underlay a frame repaints the glow alone and the window shows what the see-through
// glow showed, except that the glow stays off the points where the card lets the backdrop through
// (they keep the backdrop and the card's edge as they are).
TEST(BreathingGlowView, OverItsUnderlayAFrameRepaintsTheGlowAloneAndLooksTheSame) {
    GlowScene fast(true);
    GlowScene seeThrough(false);
    GlowScene bare(false);
    bare.glow->hide();
    bare.settle();

    const QRegion mask = fast.glow->mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_TRUE(fast.glow->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_NE(mask, QRegion(fast.glow->rect())) << "the card's rounded end is left out";
    EXPECT_TRUE(mask.contains(QPoint(20, 0))) << "the card's straight top edge is kept";
    EXPECT_FALSE(mask.contains(QPoint(48, 0))) << "its rounded corner is left out";
    EXPECT_FALSE(mask.contains(QPoint(60, 30))) << "off the card";

    const QImage before = fast.shown();
    const int backdropPaints = fast.backdrop->paints;
    const int cardPaints = fast.card->paints;
    fast.glow->update();
    fast.settle();
    EXPECT_EQ(fast.backdrop->paints, backdropPaints);
    EXPECT_EQ(fast.card->paints, cardPaints);
    const QImage after = fast.shown();
    EXPECT_EQ(largestDifference(after, before), 0);

    const QImage reference = seeThrough.shown();
    const QImage without = bare.shown();
    const QPoint corner = fast.glow->mapTo(&fast.window, QPoint());
    int insideDifference = 0;
    int outsideDifference = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const bool masked = mask.contains(QPoint(x, y) - corner);
            const QRgb compared = (masked ? reference : without).pixel(x, y);
            const QRgb shown = after.pixel(x, y);
            int& largest = masked ? insideDifference : outsideDifference;
            for (const int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((shown >> shift) & 0xff) - int((compared >> shift) & 0xff)));
        }
    }
    EXPECT_LE(insideDifference, 1);
    EXPECT_EQ(outsideDifference, 0);
}

// A breath is drawn only as often as it changes visibly: over a whole breath, each frame differs
// from the one before by a level or two of a channel, never comes sooner than 50 ms after it, and
// the turns, where the glow barely moves, are drawn seldom.
TEST(BreathingGlowView, DrawsAFrameWhenTheBreathMovedAVisibleStep) {
    Host host;
    auto* glow = new BreathingGlowView(&host.uptime);
    glow->setParent(host.content);
    glow->resize(kViewWidth, kViewHeight);
    glow->configure(kGreen, std::nullopt);
    BreathingGlowFrames frames;
    frames.prepare({QSizeF(kViewWidth, kViewHeight), kViewScale, kGreen.resolve(Appearance::Light)});

    const double start = host.uptime.seconds();
    double seconds = start;
    QImage shown = frames.at(glow->phaseAt(seconds));
    int frameCount = 0;
    int largestStep = 0;
    int longestWait = 0;
    while (seconds < start + 2 * BreathingGlowView::kHalfCycleSeconds) {
        const int wait = glow->millisecondsToNextStep(seconds);
        EXPECT_GE(wait, BreathingGlowView::kFrameMilliseconds);
        longestWait = std::max(longestWait, wait);
        seconds += wait / 1000.0;
        const QImage next = frames.at(glow->phaseAt(seconds));
        largestStep = std::max(largestStep, largestDifference(next, shown));
        shown = next;
        ++frameCount;
    }
    EXPECT_LE(largestStep, 2);
    EXPECT_GT(longestWait, 150) << "the turns wait longer";
    EXPECT_LT(frameCount, 80) << "fewer than 20 a second would draw (112)";
    BreathingGlowLine::dismantleView(*glow);
}
