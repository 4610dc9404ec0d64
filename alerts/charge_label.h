#pragma once

#include "alerts/charge_vector_math.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// One piece of label text with its font and colour. Colours are components of the frame's own
// colour space (Display P3): Qt paints them as they are.
struct ChargeText {
    QString text;
    QFont font;
    QColor color;

    bool operator==(const ChargeText&) const = default;
};

// The texts shown beside the island while the charge animation plays: the battery's percentage in
// the palette's accent and, when known, the time to full in white.
struct ChargeLabel {
    ChargeText percent;
    std::optional<ChargeText> time;

    bool operator==(const ChargeLabel&) const = default;

    // "41%" and, only for minutes above 0, "1:15" (hours, a colon, two-digit minutes), in the
    // semibold interface font with digits in cells of one width, max(13, 0.0185 × height) pixels.
    static ChargeLabel make(qint64 percent, std::optional<qint64> minutes, const QColor& accent, double height);

    // The percent, then two spaces in the percent's font and colour and the time; the percent
    // alone without a time.
    QList<ChargeText> joined() const;
    static QString plainText(const QList<ChargeText>& texts);

    // Draws the label into a frame (RGBA 8-bit premultiplied, as the charge renderer makes it) at
    // opacity `alpha`: under a hanging notch (`notch` > 0.5) the joined text centred 0.046 of the
    // frame height below the top; beside a pill the percent to its left and the time to its right,
    // level with its centre. Only the glyphs' pixels change, blended over the frame's own bytes,
    // so light outside the glyphs keeps its exact bytes. Alpha 0 or less returns the frame as it
    // is; a frame of another format gives none (it is never converted).
    static std::optional<QImage> composite(const QImage& frame, const ChargeLabel& label, float notch, Vec2 center,
                                           Vec2 half, double alpha);

    // The label's opacity at `t` seconds for a label window from `in` to `out`: a quick fade in
    // that holds until `out` and fades out within 0.45 s.
    static double opacity(double t, double in, double out);
};

// The label's spring: 0 until `in`, overshooting 1 shortly after, then easing out from `out` over
// 0.45 s.
double labelAlpha(double t, double in, double out);
