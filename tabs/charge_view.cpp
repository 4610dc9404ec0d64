/*
 * Builds the smart alerts tab as a column: a header with the master switch, the card of alert
 * rows, a test button and the charger card. The switch writes to the settings, whose change signal
 * comes back through followSettings to set the switch and to dim or restore the alert card.
 * Battery snapshots reach the charger card through updateCharger. The builders fill in the widget
 * pointers that the dimming and update steps use, so the constructor runs them first.
 */
#include "tabs/charge_view.h"

#include "alerts/notification_mirror.h"
#include "alerts/smart_alert_presenter.h"
#include "battery/battery_monitor.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"
#include "tabs/charge_view_rules.h"
#include "tabs/panel_prominent_button.h"
#include "tabs/power_tab_parts.h"
#include "tabs/smart_alert_rows.h"
#include "ui/card_background.h"
#include "ui/control_colors.h"
#include "ui/panel_switch.h"
#include "ui/system_colors.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Drops the fraction, since layout margins and spacings are whole numbers: 3.5 becomes 3.
int points(double value) {
    return static_cast<int>(value);
}

constexpr double kCalloutPixelSize = 12;
constexpr double kCaption2PixelSize = 10;

}  // namespace

// `alerts` must not be null, as it is read during construction; `monitor` may be, and the charger
// card then gets no updates from a signal.
ChargeView::ChargeView(AlertSettings* alerts, NotificationMirror* notifications, BatteryMonitor* monitor, bool active,
                       DynamicColor green, QWidget* parent)
    : QWidget(parent),
      alerts_(alerts),
      notifications_(notifications),
      monitor_(monitor),
      active_(active),
      green_(std::move(green)),
      present_([](const SmartAlert& card) { SmartAlertPresenter::shared().present(card); }) {
    setObjectName("charge-view");
    // Not a fixed height: a layout holds a fixed one to its size hint, the height at the widest
    // text's width, which is less than the height at the panel's width once a line (the charger's,
    // say) is wider than the panel; the tab was then squeezed and centred in its page.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(points(kSpacing));
    column->addWidget(makeHeader());
    column->addWidget(makeAlertCard());
    testButton_ = new PanelProminentButton(localized("Send a test alert"), "sparkles", green_);
    testButton_->setObjectName("send-test-alert");
    connect(testButton_, &QAbstractButton::clicked, this, &ChargeView::sendTestAlert);
    column->addWidget(testButton_);
    column->addWidget(makeChargerCard());

    connect(alerts_, &AlertSettings::changed, this, &ChargeView::followSettings);
    if (monitor_) connect(monitor_, &BatteryMonitor::snapshotChanged, this, &ChargeView::updateCharger);
    // Set before followSettings runs, which then finds no change and starts no fade: the first
    // state is applied at once.
    dimmed_ = !alerts_->enabled();
    applyDimming(false);
    followSettings();
    updateCharger();
}

QWidget* ChargeView::makeHeader() {
    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(points(kHeaderSpacing));
    line->addWidget(new PowerSymbol("bell.badge.fill", kBellPointSize, green_), 0, Qt::AlignVCenter);
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    PowerTextLabel::Style title;
    title.pixelSize = kCalloutPixelSize;
    title.weight = QFont::DemiBold;
    title.color = SystemColors::label;
    column->addWidget(new PowerTextLabel(localized("Smart Alerts"), title));
    PowerTextLabel::Style subtitle;
    subtitle.pixelSize = kCaption2PixelSize;
    subtitle.color = SystemColors::secondaryLabel;
    subtitle.wraps = true;
    column->addWidget(
        new PowerTextLabel(localized("Intelligent nudges that drop from the top of the screen"), subtitle));
    // The subtitle wraps, so the text block's height depends on its width; the policy lets the row
    // grow with the extra lines.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    texts->setSizePolicy(policy);
    line->addWidget(texts, 1);
    master_ = new PanelSwitch;
    master_->setObjectName("smart-alerts-switch");
    master_->setText(localized("Smart Alerts"));
    master_->setControlSize(ControlSize::Regular);
    connect(master_, &QAbstractButton::toggled, alerts_, &AlertSettings::setEnabled);
    line->addWidget(master_, 0, Qt::AlignVCenter);
    return header;
}

QWidget* ChargeView::makeAlertCard() {
    rows_ = new SmartAlertRows(alerts_, notifications_, green_);
    auto* padded = new QWidget;
    auto* column = new QVBoxLayout(padded);
    column->setContentsMargins(0, points(kCardVerticalPadding), 0, points(kCardVerticalPadding));
    column->setSpacing(0);
    column->addWidget(rows_);
    // The card keeps its own shadow effect, so the dimming goes on a holder around it.
    alertCard_ = new QWidget;
    alertCard_->setObjectName("alert-card");
    auto* holder = new QVBoxLayout(alertCard_);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(new CardBackground(padded, kCardCornerRadius));
    // The widget owns the effect. It starts switched off and is enabled by applyDimming only for a
    // fade or an opacity below 1.
    dimming_ = new QGraphicsOpacityEffect(alertCard_);
    dimming_->setOpacity(1.0);
    dimming_->setEnabled(false);
    alertCard_->setGraphicsEffect(dimming_);
    return alertCard_;
}

QWidget* ChargeView::makeChargerCard() {
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    const int padding = points(kChargerPadding);
    line->setContentsMargins(padding, padding, padding, padding);
    line->setSpacing(points(kChargerSpacing));
    plug_ = new PowerSymbol("powerplug", kPlugPointSize, SystemColors::secondaryLabel);
    plug_->setObjectName("charger-plug");
    // Keeps the plug level with the top of the charger text when that grows taller than the
    // symbol.
    line->addWidget(plug_, 0, Qt::AlignTop);
    chargerLineView_ = new ChargerLineView;
    chargerLineView_->setObjectName("charger-line");
    line->addWidget(chargerLineView_, 1);
    auto* card = new CardBackground(content, kCardCornerRadius);
    card->setObjectName("charger-card");
    return card;
}

void ChargeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The temperature unit is not watched: it is read again whenever the tab is shown.
    rows_->sync();
    updateCharger();
}

// Sets the switch on every change signal but touches the dimming only when the enabled state
// differs from dimmed_, so other changes don't restart a fade.
void ChargeView::followSettings() {
    if (!alerts_) return;
    {
        // Without the blocker, setChecked would emit toggled and write the value back to the
        // settings while their change is still being handled. The braces end the blocking right
        // after.
        const QSignalBlocker quiet(master_);
        master_->setChecked(alerts_->enabled());
    }
    const bool dimmed = !alerts_->enabled();
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    // An active view fades; an inactive one jumps straight to the new opacity.
    applyDimming(active_);
}

// Input is switched on or off at once, even when the opacity takes time to follow.
void ChargeView::applyDimming(bool animated) {
    alertCard_->setEnabled(!dimmed_);
    const double target = ChargeViewRules::cardOpacity(!dimmed_);
    // Stopping a fade midway emits no finished signal, so the old fade's last step can't switch
    // the effect off under the new one.
    if (dimmingAnimation_) dimmingAnimation_->stop();
    if (!animated) {
        dimming_->setOpacity(target);
        // A target of 0.5 would keep the effect on, while 1.0 turns it off.
        dimming_->setEnabled(target < 1.0);
        return;
    }
    dimming_->setEnabled(true);
    auto* animation = new QPropertyAnimation(dimming_, "opacity", this);
    animation->setDuration(ChargeViewRules::kDimmingMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Starts from the opacity reached so far: a switch flipped back when the card is at 0.7 fades
    // on from 0.7 instead of jumping.
    animation->setStartValue(dimming_->opacity());
    animation->setEndValue(target);
    // At full opacity the card draws directly again, without the effect's offscreen pass.
    connect(animation, &QPropertyAnimation::finished, this, [this, target] { dimming_->setEnabled(target < 1.0); });
    dimmingAnimation_ = animation;
    // The animation deletes itself when it ends or is stopped, so the null checks on
    // dimmingAnimation_ need a pointer that clears itself.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// A disabled effect doesn't alter the drawing, so its stored opacity is ignored and the card
// counts as fully opaque.
double ChargeView::alertCardOpacity() const {
    return dimming_->isEnabled() ? dimming_->opacity() : 1.0;
}

bool ChargeView::isDimming() const {
    return dimmingAnimation_ && dimmingAnimation_->state() == QAbstractAnimation::Running;
}

// The charge target is read at the click, so the test card follows the current setting.
void ChargeView::sendTestAlert() {
    if (!alerts_ || !present_) return;
    present_(ChargeViewRules::testAlert(alerts_->chargeTarget()));
}

// No monitor is treated like no snapshot, which leaves the wording for that case to chargingSpeed.
ChargingSpeed ChargeView::chargerLine() const {
    return chargingSpeed(monitor_ ? monitor_->snapshot() : std::nullopt);
}

// The text and the plug symbol come from one ChargingSpeed value, so they can't disagree about the
// connection.
void ChargeView::updateCharger() {
    const ChargingSpeed line = chargerLine();
    chargerLineView_->setLine(ChargerLineText{line.title, line.detail});
    if (line.connected)
        plug_->setSymbol("powerplug.fill", ControlColors::accent);
    else
        plug_->setSymbol("powerplug", SystemColors::secondaryLabel);
}
