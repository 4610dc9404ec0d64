#pragma once

#include "windows/onboarding_flow.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>

// One row of the features page.
struct OnboardingFeature {
    QString icon;   // symbol name
    QColor color;   // the symbol's tint
    QString title;  // localized
    QString line;   // localized
};
// The six rows of the features page, localized, in the order they show.
QList<OnboardingFeature> onboardingFeatureList();

// One row of the reasons page.
struct OnboardingReason {
    QString symbol;
    QString title;  // localized
    QString line;   // localized
};
QList<OnboardingReason> onboardingReasons();

// The five pages of the onboarding, measured and painted. Each page is a column centred across
// the width it is given; `height` is the column's own height, which the frame centres between its
// top bar and its buttons. Texts are white on the violet background unless said otherwise.
namespace OnboardingPages {

// What the pages show at one moment: the model's figures and the animations' positions.
struct Scene {
    double heroFill = 0;             // the welcome page's battery, 0-1
    OnboardingFigures figures;       // the battery page's figures (targets once revealed)
    OnboardingFigures finalFigures;  // the same, revealed: what the column's width is measured for
    double reveal = 0;               // the reveal's progress: the column's fade and slide, the counts
    double arc = 0;                  // the ring arc's progress towards its target
    double nudge = -5;               // the swipe tip's hand offset, −5 to +5 points
    QList<OnboardingFeature> features;
};

// Sizes shared by the pages, in points.
struct Metrics {
    double welcomeSpacing = 30;
    QSizeF welcomeHero{360, 188};
    double welcomeTitleSize = 38;
    double welcomeTextSpacing = 10;

    double batterySpacing = 26;
    double batteryTitleSize = 30;
    double ringDiameter = 168;
    double ringLineWidth = 14;
    double ringNumberSize = 40;
    double ringTextSpacing = 2;
    double ringToStats = 40;
    double statsSpacing = 16;
    double statLineSpacing = 2;
    double statsSlide = 20;
    double noBatteryPlugSize = 56;
    double noBatterySpacing = 12;
    double noBatteryTextWidth = 460;

    double featuresSpacing = 20;
    double featuresTitleSize = 28;
    QSizeF featureCard{322, 80};
    double featureColumnSpacing = 16;
    double featureRowSpacing = 14;
    double featureIconSize = 22;
    double featureIconFrame = 34;
    double featureContentSpacing = 12;
    double featureTextSpacing = 2;
    double featurePaddingX = 14;
    double featurePaddingY = 12;
    double featureCornerRadius = 16;

    double reasonsSpacing = 18;
    double reasonsTitleSize = 28;
    double reasonRowWidth = 470;
    double reasonRowSpacing = 12;
    double reasonSymbolSize = 24;
    double reasonSymbolFrame = 38;
    double reasonContentSpacing = 14;
    double reasonTextSpacing = 2;

    double closingSpacing = 26;
    QSizeF closingHero{300, 156};
    double closingTitleSize = 32;
    double closingTextSpacing = 12;
    double closingArrowSpacing = 8;

    double tipSpacing = 12;
    double tipBadge = 42;
    double tipHandSize = 18;
    double tipTextSpacing = 1;
    double tipPaddingX = 18;
    double tipPaddingY = 13;
    double tipTracking = 1.2;
};

double height(OnboardingPage page, double width, const Scene& scene, const Metrics& m = {});
// Paints the page with its column's top edge at `top`, centred across `width`.
void paint(QPainter& painter, OnboardingPage page, double width, double top, const Scene& scene,
           const Metrics& m = {});

// The battery page's pieces, for tests: the ring's square and the statistics column. Without a
// battery: the plug in `ring`, its title in `title` and the sentence in `verdict`; `stats` stays
// empty.
struct BatteryLayout {
    QRectF title;
    QRectF ring;
    QRectF stats;
    QRectF verdict;
};
BatteryLayout batteryLayout(double width, double top, const Scene& scene, const Metrics& m = {});

}  // namespace OnboardingPages
