#pragma once

#include "platform/date.h"
#include "tabs/awake_mode.h"
#include "tabs/awake_question.h"
#include "ui/card_background.h"
#include "ui/dynamic_color.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <optional>

class KeepAwake;
class KeepAwakeSegmentedControl;
class WideAwake;

// The card's sizes, in points.
struct KeepAwakeCardMetrics {
    double cornerRadius = 12;
    double padding = 12;
    double spacing = 11;
    double tileSize = 30;
    double tileRadius = 8;
    double tileOffOpacity = 0.16;
    double tileTopOpacity = 0.95;
    double tileBottomOpacity = 0.72;
    double tileShadowOpacity = 0.35;
    double tileShadowRadius = 5;
    double tileShadowOffsetY = 1;
    double mugSize = 20;
    double laptopPixelSize = 14;
    double headerSpacing = 11;
    double titleSpacing = 1;
    double chipSpacing = 6;
    double chipHorizontalPadding = 10;
    double chipVerticalPadding = 5;
    double chipBorderWidth = 0.8;
    double chipHairlineWidth = 1;
    double chipShadowOpacity = 0.35;
    double chipShadowRadius = 3;
    double chipShadowOffsetY = 1;
    double safetySpacing = 6;
    double shieldPixelSize = 10;
    double shieldOpacity = 0.9;
    double shieldTopPadding = 1;
    double infoPixelSize = 13;
    double infoGap = 4;  // at least, before the information button
};

// The Keep Awake card of the Mac tab: the mode tile and its sentence, the Off / Screen / Lid Closed
// switch, the durations of the running mode, and for the lid-closed mode its safety net. It keeps
// no state: everything comes from the two controllers, so a change made elsewhere (a backup, the
// safety net, a timer's end) shows at once.
class KeepAwakeCard : public CardBackground {
    Q_OBJECT

public:
    using Metrics = KeepAwakeCardMetrics;

    // The controllers may be missing (then the card shows both modes off and its taps do nothing).
    KeepAwakeCard(KeepAwake* keepAwake, WideAwake* wideAwake, QWidget* parent = nullptr);

    // Mode changes spring while the panel is open.
    void setPopoverOpen(bool open);
    // How the two alerts are shown; by default as modal message boxes.
    void setAlertPresenter(AwakeAlertPresenter presenter);

    // --- The rules, on given values ---
    static OptionalAwakeMode currentAwakeMode(bool wideAwakeActive, bool keepAwakeActive);
    static QList<qint64> chipMinutes(AwakeMode mode);
    // "Until off" for 0, whole hours and "h" from 60 minutes, else minutes and "m".
    static QString chipLabel(qint64 minutes);
    // The chip is selected when its mode's controller runs with exactly its minutes.
    static bool chipSelected(qint64 chipMinutes, bool controllerActive, qint64 selectedMinutes);
    static DynamicColor tint(OptionalAwakeMode mode);
    // The sentence under the title. `endsAt` is the running mode's end; `time` writes a time of day.
    static QString subtitle(OptionalAwakeMode mode, std::optional<Date> endsAt, bool startedByBackup,
                            const std::function<QString(Date)>& time);
    // The time of day in the interface language's short form.
    static QString shortTime(Date date);
    // The cut-off with one decimal and its unit: "45.0 °C", or "113.0 °F".
    static QString temperatureText(qint64 cutoffC, bool fahrenheit);
    static QString safetyText(bool clearsUnattended, const QString& temperature, qint64 floorPercent);
    static QString presenceLine(bool clearsUnattended);
    // The information button's tooltip.
    static QString safetyTooltip();
    static AwakeAlert setupAlert(const QString& temperature, qint64 floorPercent);
    static AwakeAlert safetyNetAlert(const QString& temperature, qint64 floorPercent, bool clearsUnattended);

    // --- What the controls do, on the controllers alone (an alert may outlive the panel) ---
    static void selectAwakeMode(OptionalAwakeMode mode, KeepAwake* keepAwake, WideAwake* wideAwake,
                                const AwakeAlertPresenter& presenter);
    static void startChip(AwakeMode mode, qint64 minutes, KeepAwake* keepAwake, WideAwake* wideAwake);
    // The first-use question of the lid-closed mode; a configured choice starts it untimed.
    static void showLidClosedSetup(WideAwake* wideAwake, const AwakeAlertPresenter& presenter);
    static void showSafetyNetInfo(WideAwake* wideAwake, const AwakeAlertPresenter& presenter);

private:
    void refresh();

    QPointer<KeepAwake> keepAwake_;
    QPointer<WideAwake> wideAwake_;
    bool popoverOpen_ = false;
    AwakeAlertPresenter presenter_;
};
