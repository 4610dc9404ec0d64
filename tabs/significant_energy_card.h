#pragma once

#include "power/significant_energy.h"
#include "ui/card_background.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>

// The card's sizes, in points.
struct SignificantEnergyCardMetrics {
    double cornerRadius = 12;
    double padding = 12;
    double spacing = 7;  // between the title and each row
    double titlePixelSize = 12;
    double captionPixelSize = 10;
    double rowSpacing = 10;  // between a row's badge, name and bar
    double badgeSize = 20;
    double badgeCornerRadius = 6;
    double badgeFillOpacity = 0.16;
    double boltPixelSize = 10;
    double namePixelSize = 12;
    double barWidth = 76;
    double barHeight = 5;
    double barStartOpacity = 0.85;
    double emptySpacing = 8;  // between the leaf and its sentence

    QFont titleFont() const;
    QFont nameFont() const;
    QFont captionFont() const;
};

// Where the card's parts lie, inside its content (the card without its padding at the origin).
struct SignificantEnergyCardLayout {
    struct Row {
        QRectF row, badge, name, track;
    };
    QRectF title;
    QList<Row> rows;
    QRectF leaf, emptyText;  // the empty state, when there are no rows
    double height = 0;       // the whole card's, padding included
};

// The small card that names the applications drawing significant power right now (at most three,
// highest first), each with an amber bar in proportion to the highest; a green leaf and a sentence
// when there are none. It shows what the sampler holds and never starts or stops sampling.
class SignificantEnergyCard : public CardBackground {
    Q_OBJECT

public:
    explicit SignificantEnergyCard(SignificantEnergy& energy, QWidget* parent = nullptr);

    // A row's bar: the impact over the larger of the list's highest impact and 1, of the track.
    static double barWidth(double impact, double largestImpact, double trackWidth);
    static SignificantEnergyCardLayout layOut(double width, qsizetype rowCount,
                                              const SignificantEnergyCardMetrics& metrics = {});

    static QString title();
    static QString helpText();
    static QString emptyText();
    // The card's values in words, for assistive technology.
    static QString description(const QList<EnergyUser>& apps);

private:
    void appsChanged();

    QPointer<SignificantEnergy> energy_;
};
