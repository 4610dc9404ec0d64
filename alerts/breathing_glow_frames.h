#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>

// The breathing line's pictures, blurred once and blended while it breathes.
//
// The glow's look is one family of pictures along its phase (0 the rest state, 1 the peak): both
// glows' opacity and radius follow the phase. The line itself is not in them: the view draws it
// over the glow, where it may stop short of what lies above. The two blurs of a picture cost far more than a
// breath's frame may, so the pictures of a few evenly spaced key phases are drawn once for a size,
// scale and colour, and the picture of any phase is a blend of the two keys around it, a few levels
// of a channel from the one drawn at that phase. Only the columns the glow ever reaches are kept.
class BreathingGlowFrames {
public:
    static constexpr int kKeyPhases = 9;
    // Blends between two neighbouring keys come in 256 steps.
    static constexpr int kBlendSteps = 256;

    // What the keys are drawn for: the view's size in points, the pixels per point and the colour.
    struct Key {
        QSizeF size;
        double scale = 1;
        QColor color;
        bool operator==(const Key&) const = default;
    };

    // Both glows of the line at `phase`, without the line, drawn and blurred (the slow way), over
    // the whole view.
    static QImage drawn(const Key& key, double phase);

    // Draws the key pictures when `key` differs from the one they were drawn for.
    void prepare(const Key& key);
    bool isPrepared() const { return !keys_.isEmpty(); }
    const Key& key() const { return key_; }
    // Forgets the pictures.
    void clear();

    // Where the glow ever shows, in device pixels of the view; nothing outside it changes.
    QRect reach() const { return reach_; }
    // The picture of `reach` at `phase` (clamped to 0…1), with the key's scale as its pixel ratio;
    // null before `prepare` or when nothing shows.
    const QImage& at(double phase);
    // The step of the blend a phase is drawn at: phases of one step draw the same picture.
    static int stepOf(double phase);

private:
    Key key_;
    QRect reach_;
    QList<QImage> keys_;
    QImage blend_;
};
