/*
 * Decides whether the newest sleep deserves a card, puts its cost into words and paints them.
 * shownSession is the gate and setSession the way in; setSession does not repeat the gate's
 * checks, so the caller asks shownSession first. The texts come from static functions of the
 * session alone and are handed to an inner widget that just measures and paints. Its height
 * follows from how the verdict wraps, so a new session also means a new layout pass.
 */
#include "tabs/while_away_card.h"

#include "battery/formatting.h"
#include "platform/localization.h"
#include "tabs/mac_tab_style.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using namespace MacTabStyle;

constexpr double kSecondsPerHour = 3600;
constexpr double kSymbolToFont = 0.9;

// Measuring and painting both take their fonts from these three functions, which keeps the
// computed height true to what is drawn.
QFont titleFont() {
    return styleFont(kCallout, QFont::DemiBold);
}
QFont dropFont() {
    return styleFont(kCallout, QFont::Bold);
}
QFont verdictFont() {
    return styleFont(kCaption2);
}

// Holds finished strings, both empty until setSession fills them; whoever changes them must also
// ask for a repaint and a new layout.
class WhileAwayContent : public QWidget {
public:
    WhileAwayContent() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }
    QString drop;
    QString verdict;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // A widget narrower than its two paddings, say 20 against 24, would give a negative
        // wrapping width, so it stops at 0.
        const double inner = std::max(0.0, width - 2 * WhileAwayCard::kPadding);
        // Padding above and below, one title row, the spacing and the wrapped verdict: with a row
        // of 16 and a verdict of 26 that is 24 + 16 + 6 + 26 = 72. Rounding up keeps the last line
        // from being cut.
        return static_cast<int>(std::ceil(2 * WhileAwayCard::kPadding + lineHeight(titleFont()) +
                                          WhileAwayCard::kSpacing +
                                          WrappedText::height(verdictFont(), verdict, inner)));
    }
    QSize sizeHint() const override { return {368, heightForWidth(368)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const Appearance look = ViewAppearance::of(this);
        const double p = WhileAwayCard::kPadding;
        const double rowHeight = lineHeight(titleFont());
        const QSizeF moon = Symbols::size(QStringLiteral("moon.zzz.fill"), kCaption * kSymbolToFont);
        // Centres the moon in the title row: 10 high in a row of 16, it starts 3 below the
        // padding.
        Symbols::draw(painter, QStringLiteral("moon.zzz.fill"),
                      QRectF(QPointF(p, p + (rowHeight - moon.height()) / 2), moon),
                      Palette::accentViolet.resolve(look));
        drawLine(painter, titleFont(), p + moon.width() + WhileAwayCard::kHeaderSpacing, p,
                 localized("While you were away"), SystemColors::label.resolve(look));
        painter.setPen(Palette::warnAmber.resolve(look));
        // Right-aligned by measuring the text first, so a longer figure grows leftward toward the
        // title.
        TabularText::draw(painter, dropFont(),
                          QPointF(width() - p - TabularText::width(dropFont(), drop),
                                  p + QFontMetricsF(dropFont()).ascent()),
                          drop);
        painter.setPen(SystemColors::secondaryLabel.resolve(look));
        // The wrapping width must equal the one in heightForWidth, or the verdict could break into
        // more lines than the height allows for.
        WrappedText::draw(painter, verdictFont(), QPointF(p, p + rowHeight + WhileAwayCard::kSpacing),
                          std::max(0.0, width() - 2 * p), verdict);
    }
};

}  // namespace

WhileAwayCard::WhileAwayCard(QWidget* parent) : CardBackground(new WhileAwayContent, kCornerRadius, parent) {
    setObjectName("while-away-card");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WhileAwayCard::setSession(const SleepDrainDetective::Session& session) {
    session_ = session;
    // The cast holds because the constructor passes a WhileAwayContent as the card's content.
    auto* content = static_cast<WhileAwayContent*>(this->content());
    content->drop = dropText(session);
    content->verdict = verdict(session);
    setAccessibleName(localized("While you were away"));
    // The texts are painted rather than held in labels, so assistive tools get them from here.
    setAccessibleDescription(content->drop + QStringLiteral(", ") + content->verdict);
    // A new verdict may wrap to a different number of lines. The content reports its change, the
    // card's layout drops its cached sizes, and the card then tells its own parent.
    content->updateGeometry();
    content->update();
    if (layout()) layout()->invalidate();
    updateGeometry();
}

std::optional<SleepDrainDetective::Session> WhileAwayCard::shownSession(
    const QList<SleepDrainDetective::Session>& sessions, Date now) {
    if (sessions.isEmpty()) return std::nullopt;
    // Relies on the list being newest first. If this session fails a test below, no older one is
    // tried in its place.
    const SleepDrainDetective::Session& newest = sessions.first();
    // A wake exactly 12 hours ago is already too old.
    if (!(now.secondsSince(newest.wakeAt) < kRecentSeconds)) return std::nullopt;
    // Power at either end may have added charge during the sleep, so the difference would not show
    // what the sleep cost.
    if (newest.pluggedAtSleep || newest.pluggedAtWake) return std::nullopt;
    // From 80 to 75 earns the card, from 80 to 76 does not; a gain is negative and fails too.
    if (newest.sleepPercent - newest.wakePercent < kLeastDrop) return std::nullopt;
    return newest;
}

// A charge that rose, say from 60 to 64, counts as a drop of 0, so neither the text nor the rate
// turns negative.
qint64 WhileAwayCard::drop(const SleepDrainDetective::Session& session) {
    return std::max<qint64>(0, session.sleepPercent - session.wakePercent);
}

double WhileAwayCard::ratePerHour(const SleepDrainDetective::Session& session) {
    // 12 points over 7.5 hours gives 1.6 an hour. A wake at or before the sleep's start gives 0
    // instead of a division by zero or a negative rate.
    const double hours = session.wakeAt.secondsSince(session.sleepAt) / kSecondsPerHour;
    return hours > 0 ? static_cast<double>(drop(session)) / hours : 0;
}

QString WhileAwayCard::dropText(const SleepDrainDetective::Session& session) {
    return localized("−%lld%%", {drop(session)});
}

QString WhileAwayCard::verdict(const SleepDrainDetective::Session& session) {
    const double asleep = session.wakeAt.secondsSince(session.sleepAt);
    const QString base = localized("Asleep %@ · %@%%/h", {SleepDrainDetective::durationText(asleep),
                                                          formatNumber(ratePerHour(session), 1)});
    // At most one cause is added, and a culprit outranks dark wakes: both branches here return, so
    // the count below matters just for sessions without culprits. The first culprit alone is
    // named, however many are listed.
    if (!session.culprits.isEmpty()) {
        const SleepDrainDetective::Culprit& first = session.culprits.first();
        if (first.name == SleepDrainDetective::kKeepAwakeName)
            return base + localized(" — Keep Awake was on the whole time.");
        return base + localized(" — %@ kept it awake %@.",
                                {first.name, SleepDrainDetective::durationText(first.heldSeconds)});
    }
    // Three dark wakes are mentioned; with two, the verdict stays at the duration and the rate.
    if (session.darkWakes >= kDarkWakesWorthNaming)
        return base + localized(" — woke itself %lld times.", {session.darkWakes});
    return base;
}
