#pragma once

#include "platform/date.h"
#include "power/sleep_drain_detective.h"
#include "ui/card_background.h"

#include <optional>

// The "While you were away" card of the Mac tab: how much charge the newest sleep cost, how fast,
// and why, when that sleep was recent, on battery at both ends and lost 5 points or more.
class WhileAwayCard : public CardBackground {
    Q_OBJECT

public:
    static constexpr double kCornerRadius = 12;
    static constexpr double kPadding = 12;
    static constexpr double kSpacing = 6;
    static constexpr double kHeaderSpacing = 8;
    static constexpr double kRecentSeconds = 43200;  // a wake older than 12 h is not news
    static constexpr qint64 kLeastDrop = 5;
    static constexpr qint64 kDarkWakesWorthNaming = 3;

    explicit WhileAwayCard(QWidget* parent = nullptr);

    void setSession(const SleepDrainDetective::Session& session);

    // --- The rules, on given values ---
    // The newest session when it earns the card at `now`.
    static std::optional<SleepDrainDetective::Session> shownSession(
        const QList<SleepDrainDetective::Session>& sessions, Date now);
    static qint64 drop(const SleepDrainDetective::Session& session);
    // Points per hour asleep; 0 for a sleep without length.
    static double ratePerHour(const SleepDrainDetective::Session& session);
    // "−12%", with the minus sign.
    static QString dropText(const SleepDrainDetective::Session& session);
    // "Asleep 7h 30m · 1.6%/h", and the cause when one is known.
    static QString verdict(const SleepDrainDetective::Session& session);

private:
    SleepDrainDetective::Session session_;
};
