/*
 * Builds the settings rows for the alerts and keeps them in step with AlertSettings. Construction
 * has a fixed order: the groups fill rows_, the blocks are added to those groups, and the bindings
 * are then attached to the finished controls. After that, a change of the settings or of the
 * notification status leads to sync, which runs the bindings and so refreshes switches, sliders,
 * value texts and visibility. User input travels the other way, through the setters given to the
 * bindings. The Low-battery row also has its notification status refreshed when it is shown.
 */
#include "tabs/smart_alert_rows.h"

#include "alerts/notification_mirror.h"
#include "battery/formatting.h"
#include "platform/localization.h"
#include "settings/alert_settings.h"
#include "tabs/power_tab_parts.h"
#include "ui/palette.h"
#include "ui/panel_slider.h"
#include "ui/panel_switch.h"
#include "ui/system_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using Row = ChargeViewRules::Row;

// Layouts take whole pixels; the fraction is dropped, not rounded, so 6.9 becomes 6.
int points(double value) {
    return static_cast<int>(value);
}

// Leaves tabular and alignment at their defaults; makeSliderRow sets both afterwards for its value
// label.
PowerTextLabel::Style textStyle(double pixelSize, const DynamicColor& color, bool wraps = false,
                                QFont::Weight weight = QFont::Normal) {
    PowerTextLabel::Style style;
    style.pixelSize = pixelSize;
    style.weight = weight;
    style.color = color;
    style.wraps = wraps;
    return style;
}

// Title over explanation, the explanation wrapping; centred in the row's height or at its top.
QWidget* rowTexts(const QString& title, const QString& explanation, double titlePixelSize, bool centred) {
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // Together with the stretch at the end, this shares spare height equally above and below.
    // Without it all the spare height goes below, and the texts sit at the top.
    if (centred) column->addStretch(1);
    column->addWidget(new PowerTextLabel(title, textStyle(titlePixelSize, SystemColors::label)));
    column->addWidget(new PowerTextLabel(
        explanation, textStyle(SmartAlertRows::kCaption2PixelSize, SystemColors::secondaryLabel, true)));
    column->addStretch(1);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Carries the wrapping explanation's need for height up to the surrounding layout.
    policy.setHeightForWidth(true);
    texts->setSizePolicy(policy);
    return texts;
}

// The switch has no parent yet; the layout it is added to gives it one.
PanelSwitch* toggle(const QString& label, ControlSize size, const QString& objectName) {
    auto* control = new PanelSwitch;
    control->setText(label);
    control->setControlSize(size);
    control->setObjectName(objectName);
    return control;
}

// Rows' object names, for tests and the self-test.
const char* rowName(Row row) {
    // There is no default case, so a compiler that checks switches can point out a new Row without
    // a name. The names become part of the object names of groups, blocks, switches, sliders and
    // value labels, so changing one changes all of those.
    switch (row) {
        case Row::chargeProtect:
            return "charge-protect";
        case Row::lowPredictive:
            return "low-predictive";
        case Row::heat:
            return "heat";
        case Row::sleepDrain:
            return "sleep-drain";
        case Row::capacityWarning:
            return "capacity-warning";
        case Row::deviceLow:
            return "device-low";
        case Row::fullyCharged:
            return "fully-charged";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace

SmartAlertRows::SmartAlertRows(AlertSettings* alerts, NotificationMirror* notifications, DynamicColor green,
                               QWidget* parent)
    : QWidget(parent), alerts_(alerts), notifications_(notifications), green_(std::move(green)) {
    setObjectName("smart-alert-rows");
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Needed before addBlocks, where the heat slider takes its first range from this unit. It also
    // means alerts must not be null.
    heatFahrenheit_ = usesFahrenheit(alerts_->defaults());

    // The order matters: makeBlock adds to the group stored by makeGroup, and bindSettings takes
    // the switches, sliders and labels that both steps have stored.
    addGroups();
    addBlocks();
    bindSettings();
    connect(alerts_, &AlertSettings::changed, this, &SmartAlertRows::sync);
    // The notification service may be absent; the rows then work without a status.
    if (notifications_)
        connect(notifications_, &NotificationMirror::statusChanged, this, &SmartAlertRows::sync);
    // The group is a plain QWidget, so its show event can be seen from here only through a filter.
    group(Row::lowPredictive)->installEventFilter(this);
    // The controls hold no stored values yet, and the value labels are empty; this first pass
    // fills them and hides the blocks that do not apply.
    sync();
}

// The seven rows, one per kind of alert, with dividers between them.
void SmartAlertRows::addGroups() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QList<QWidget*> groups{
        makeGroup(Row::chargeProtect, localized("Unplug reminder"),
                  localized("Pings you at your target so you can unplug — protects long-term health."),
                  "leaf.fill", green_),
        makeGroup(Row::lowPredictive, localized("Low-battery warning"),
                  localized("Time-aware — “about 14 min left”, and what’s draining it."), "clock.fill",
                  Palette::awakeOrange),
        makeGroup(Row::heat, localized("Overheating"),
                  localized("Flags when your battery gets genuinely hot (sustained) — and names the cause."),
                  "thermometer.high", Palette::heatEmber),
        makeGroup(Row::sleepDrain, localized("Sleep drain report"),
                  localized("After wake: what your laptop lost overnight — and who kept it awake."),
                  "moon.zzz.fill", Palette::awakeIndigo),
        makeGroup(Row::capacityWarning, localized("Capacity warning"),
                  localized("Tells you once when measured capacity stays under your limit for 3 days."),
                  "heart.fill", Palette::warnAmber),
        makeGroup(Row::deviceLow, localized("Apple device low"),
                  localized("AirPods, iPhone or iPad running low."), "airpods.pro", Palette::deviceBlue),
        makeGroup(Row::fullyCharged, localized("Fully charged"),
                  localized("A heads-up the moment you hit 100%."), "checkmark.seal.fill", green_),
    };
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // A divider goes before each group but the first, six for seven groups. Its inset is also
        // the blocks' left margin, so lines and controls start at the same x.
        if (i > 0) column->addWidget(new PowerDivider(kTextInset));
        column->addWidget(groups[i]);
    }
}

// Under each row that has them, the controls that tune it.
void SmartAlertRows::addBlocks() {
    auto* target = makeBlock(Row::chargeProtect, kBlockBottom);
    // The slider rows' numbers are lowest value, highest value and step: here 50 to 95 in steps of
    // 5. The stored setting is read and written later, by the bindings.
    target->layout()->addWidget(
        makeSliderRow(Row::chargeProtect, localized("Target"), 50, 95, 5, kValueWidth));

    auto* low = makeBlock(Row::lowPredictive, kLowOptionsBottom);
    // The cast holds because makeBlock gives each block a QVBoxLayout; the same goes for the heat
    // and device blocks.
    auto* lowColumn = static_cast<QBoxLayout*>(low->layout());
    lowColumn->setSpacing(points(kGroupSpacing));
    lowColumn->addWidget(makeSliderRow(Row::lowPredictive, localized("Warn at"), 10, 40, 5, kValueWidth));
    // The two options and the notice share a holder of their own, so their spacing can differ from
    // the gap below the slider.
    auto* options = new QWidget;
    auto* optionsColumn = new QVBoxLayout(options);
    optionsColumn->setContentsMargins(0, 0, 0, 0);
    optionsColumn->setSpacing(points(kOptionsSpacing));
    stickyLow_ = makeSubOption(
        optionsColumn, localized("Keep on screen until I plug in"),
        localized("Shrinks to a small label at the top of the screen and keeps counting down."));
    // makeSubOption leaves the object name empty, so it is set here and for the other two options.
    stickyLow_->setObjectName("sticky-low");
    notificationCenter_ =
        makeSubOption(optionsColumn, localized("Also show as a desktop notification"),
                      localized("Keeps a copy you can find later. It clears itself when you plug in."));
    notificationCenter_->setObjectName("notification-center");
    // Placed directly under the desktop notification switch, since it depends on that setting and
    // on the service's status.
    optionsColumn->addWidget(makeNotice());
    lowColumn->addWidget(options);

    addHeatBlock();

    auto* drain = makeBlock(Row::sleepDrain, kBlockBottom);
    drain->layout()->addWidget(makeSliderRow(Row::sleepDrain, localized("Alert at"), 5, 40, 5, kValueWidth));

    auto* capacity = makeBlock(Row::capacityWarning, kBlockBottom);
    capacity->layout()->addWidget(
        makeSliderRow(Row::capacityWarning, localized("Alert at"), 60, 90, 5, kValueWidth));

    auto* device = makeBlock(Row::deviceLow, kBlockBottom);
    auto* deviceColumn = static_cast<QBoxLayout*>(device->layout());
    deviceColumn->setSpacing(points(kOptionsSpacing));
    deviceSticky_ = makeSubOption(
        deviceColumn, localized("Keep on screen until it charges"),
        localized("Shrinks to a small label at the top of the screen and follows the battery down."));
    deviceSticky_->setObjectName("device-sticky");
    deviceColumn->addWidget(
        new PowerTextLabel(localized("Set the level for each device on the Devices tab."),
                           textStyle(kCaption2PixelSize, SystemColors::secondaryLabel, true)));
}

// The temperature slider, in the unit the settings name, over its legend.
void SmartAlertRows::addHeatBlock() {
    auto* heat = makeBlock(Row::heat, kBlockBottom);
    auto* heatColumn = static_cast<QBoxLayout*>(heat->layout());
    heatColumn->setSpacing(points(kHeatBlockSpacing));
    // This is only the starting scale; a binding sets the range again whenever it runs, so the
    // unit can change while the rows exist.
    const ChargeViewRules::HeatScale scale = ChargeViewRules::heatScale(heatFahrenheit_);
    heatColumn->addWidget(makeSliderRow(Row::heat, localized("Alert at"), scale.range.lower,
                                        scale.range.upper, scale.step, kHeatValueWidth));
    auto* legend = new QWidget;
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(0);
    const auto legendStyle = textStyle(kCaption2PixelSize, SystemColors::tertiaryLabel);
    legendRow->addWidget(new PowerTextLabel(localized("warm"), legendStyle));
    // Equal stretches on both sides of the middle word push the outer two to the ends.
    legendRow->addStretch(1);
    legendRow->addWidget(new PowerTextLabel(localized("hot"), legendStyle));
    legendRow->addStretch(1);
    legendRow->addWidget(new PowerTextLabel(localized("very hot"), legendStyle));
    heatColumn->addWidget(legend);
}

QWidget* SmartAlertRows::makeGroup(Row row, const QString& title, const QString& explanation,
                                   const QString& symbol, const DynamicColor& tint) {
    auto* group = new QWidget;
    // Gives names such as "row-heat"; blocks, switches, sliders and values follow the same pattern
    // with their own prefix.
    group->setObjectName(QStringLiteral("row-%1").arg(QLatin1String(rowName(row))));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    // This gap separates the main line from a block added later. A hidden block takes no room in
    // the layout, so a row whose block is off closes up.
    column->setSpacing(points(kGroupSpacing));

    auto* main = new QWidget;
    auto* line = new QHBoxLayout(main);
    line->setContentsMargins(points(kRowHorizontalPadding), points(kRowVerticalPadding),
                             points(kRowHorizontalPadding), points(kRowVerticalPadding));
    line->setSpacing(points(kRowSpacing));
    line->addWidget(new AlertRowIcon(symbol, tint), 0, Qt::AlignVCenter);
    // The texts take all spare width; icon and switch keep their own sizes.
    line->addWidget(rowTexts(title, explanation, kCalloutPixelSize, true), 1);
    line->addSpacing(points(kMinimumSpacer));
    auto* control =
        toggle(title, ControlSize::Small, QStringLiteral("switch-%1").arg(QLatin1String(rowName(row))));
    line->addWidget(control, 0, Qt::AlignVCenter);
    column->addWidget(main);

    // Must be stored before makeBlock or bindSettings asks for this row.
    rows_[index(row)].group = group;
    rows_[index(row)].toggle = control;
    return group;
}

// The row's group has to exist already, because the block is added to the group's layout and is
// owned by it from then on. The zero top margin leaves the distance to the main line to the
// group's spacing.
QWidget* SmartAlertRows::makeBlock(Row row, double bottom) {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("block-%1").arg(QLatin1String(rowName(row))));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(points(kTextInset), 0, points(kBlockTrailing), points(bottom));
    column->setSpacing(0);
    rows_[index(row)].group->layout()->addWidget(block);
    rows_[index(row)].block = block;
    return block;
}

QWidget* SmartAlertRows::makeSliderRow(Row row, const QString& label, double lower, double upper, double step,
                                       double valueWidth) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(points(kSliderRowSpacing));
    line->addWidget(new PowerTextLabel(label, textStyle(kCaptionPixelSize, SystemColors::secondaryLabel)), 0,
                    Qt::AlignVCenter);
    auto* control = new PanelSlider({lower, upper}, step);
    control->setObjectName(QStringLiteral("slider-%1").arg(QLatin1String(rowName(row))));
    control->setAccessibleName(label);
    line->addWidget(control, 1, Qt::AlignVCenter);
    PowerTextLabel::Style valueStyle = textStyle(kCaptionPixelSize, SystemColors::label);
    // Digits of equal width keep the right-aligned number from shifting while the slider moves.
    valueStyle.tabular = true;
    valueStyle.alignment = Qt::AlignRight;
    // Empty until the first sync writes the stored value's text.
    auto* value = new PowerTextLabel(QString(), valueStyle);
    value->setObjectName(QStringLiteral("value-%1").arg(QLatin1String(rowName(row))));
    // A fixed width keeps the slider's length the same whether the value has two digits or three.
    // It also makes the label wider than its text, which gives the right alignment its effect.
    value->setFixedWidth(points(valueWidth));
    line->addWidget(value, 0, Qt::AlignVCenter);
    // Kept so bindSettings can find the slider and label by row.
    rows_[index(row)].slider = control;
    rows_[index(row)].value = value;
    return holder;
}

// Builds the option's line in the given column and returns the switch, so the caller can keep it
// for naming and binding.
PanelSwitch* SmartAlertRows::makeSubOption(QBoxLayout* into, const QString& title,
                                           const QString& explanation) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(points(kSliderRowSpacing));
    // The title starts at the top here, level with the switch, which is aligned to the top as
    // well.
    line->addWidget(rowTexts(title, explanation, kCaptionPixelSize, false), 1);
    line->addSpacing(points(kMinimumSpacer));
    auto* control = toggle(title, ControlSize::Mini, QString());
    line->addWidget(control, 0, Qt::AlignTop);
    into->addWidget(holder);
    return control;
}

QWidget* SmartAlertRows::makeNotice() {
    notice_ = new QWidget;
    notice_->setObjectName("notifications-off");
    auto* line = new QHBoxLayout(notice_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(points(kNoticeSpacing));
    line->addWidget(new PowerSymbol("exclamationmark.circle.fill", kCaption2PixelSize, Palette::warnAmber), 0,
                    Qt::AlignTop);
    // Its sentence and link follow the status (sync).
    noticeText_ =
        new PowerTextLabel(QString(), textStyle(kCaption2PixelSize, SystemColors::secondaryLabel, true));
    noticeText_->setObjectName("notifications-notice-text");
    line->addWidget(noticeText_, 1);
    auto* open = new PowerLinkButton(localized("Open Settings"), kCaption2PixelSize);
    open->setObjectName("open-notification-settings");
    connect(open, &QAbstractButton::clicked, this, [this] {
        // Checked at the click, as the rows can exist without a notification service.
        if (notifications_) notifications_->openSettings();
    });
    line->addWidget(open, 0, Qt::AlignTop);
    noticeLink_ = open;
    return notice_;
}

// Registers how each control reads and writes its setting; the values themselves are moved when
// bindings_.sync runs. Called once from the constructor, after the controls exist.
void SmartAlertRows::bindSettings() {
    using S = AlertSettings;
    bindings_.toggle(rowSwitch(Row::chargeProtect), &S::chargeProtect, &S::setChargeProtect);
    bindings_.toggle(rowSwitch(Row::lowPredictive), &S::lowPredictive, &S::setLowPredictive);
    bindings_.toggle(rowSwitch(Row::heat), &S::heat, &S::setHeat);
    bindings_.toggle(rowSwitch(Row::sleepDrain), &S::sleepDrain, &S::setSleepDrain);
    bindings_.toggle(rowSwitch(Row::capacityWarning), &S::capacityWarning, &S::setCapacityWarning);
    bindings_.toggle(rowSwitch(Row::deviceLow), &S::deviceLow, &S::setDeviceLow);
    bindings_.toggle(rowSwitch(Row::fullyCharged), &S::fullyCharged, &S::setFullyCharged);
    bindings_.toggle(stickyLow_, &S::stickyLow, &S::setStickyLow);
    bindings_.toggle(deviceSticky_, &S::deviceSticky, &S::setDeviceSticky);
    // Turned on, the desktop copy asks the notification service for leave to show.
    bindings_.toggle(notificationCenter_, &S::lowNotificationCenter,
                     [mirror = notifications_](S& settings, bool on) {
                         // The choice is stored first, so it is kept even when switched off or
                         // without a service, where the next line returns.
                         settings.setLowNotificationCenter(on);
                         if (!on || !mirror) return;
                         mirror->activate();
                         mirror->requestAuthorization();
                     });

    // The sliders of whole percents, with the texts of their stored values.
    const struct {
        Row row;
        // Pointers to the getter and setter let one loop bind the four sliders; the last entry
        // turns the stored number into its label text.
        qint64 (S::*read)() const;
        void (S::*write)(qint64);
        QString (*text)(qint64);
    } percents[] = {
        {Row::chargeProtect, &S::chargeTarget, &S::setChargeTarget, &ChargeViewRules::percentText},
        {Row::lowPredictive, &S::lowThreshold, &S::setLowThreshold, &ChargeViewRules::percentText},
        {Row::sleepDrain, &S::sleepDrainThreshold, &S::setSleepDrainThreshold, &ChargeViewRules::drainText},
        {Row::capacityWarning, &S::capacityWarningLimit, &S::setCapacityWarningLimit,
         &ChargeViewRules::percentText},
    };
    for (const auto& p : percents) {
        // The lambdas copy the pointers out of p. They outlive this function, while the table and
        // the loop's reference do not.
        bindings_.slider(
            slider(p.row), [read = p.read](const S& s) { return static_cast<double>((s.*read)()); },
            [write = p.write](S& s, double value) { (s.*write)(ChargeViewRules::percentFromSlider(value)); });
        // The label shows the stored number read back from the settings, not the slider's raw
        // position.
        bindings_.follow([label = valueText(p.row), read = p.read, text = p.text](const S& s) {
            label->setText(text((s.*read)()));
        });
    }

    // The heat slider's scale follows the unit, before it shows the threshold in it.
    bindings_.follow([this](const S& s) {
        // Registered ahead of the next two bindings because both read heatFahrenheit_. With an old
        // unit, the threshold would be converted for one scale and shown on another.
        heatFahrenheit_ = usesFahrenheit(s.defaults());
        const ChargeViewRules::HeatScale scale = ChargeViewRules::heatScale(heatFahrenheit_);
        slider(Row::heat)->setRange(scale.range, scale.step);
    });
    bindings_.slider(
        slider(Row::heat),
        [this](const S& s) { return ChargeViewRules::heatSliderValue(s.heatThresholdC(), heatFahrenheit_); },
        [this](S& s, double value) {
            // The setting stays in the one unit heatThresholdC returns; only the slider and the
            // label follow the user's unit, so switching it does not rewrite the threshold.
            s.setHeatThresholdC(ChargeViewRules::heatThresholdFromSlider(value, heatFahrenheit_));
        });
    bindings_.follow([this](const S& s) {
        valueText(Row::heat)->setText(ChargeViewRules::heatText(s.heatThresholdC(), heatFahrenheit_));
    });

    // What shows only while a setting is on.
    bindings_.follow([this](const S& s) {
        // The fully charged row is left out because addBlocks makes no block for it, and there
        // would be nothing to show or hide.
        for (Row row : {Row::chargeProtect, Row::lowPredictive, Row::heat, Row::sleepDrain,
                        Row::capacityWarning, Row::deviceLow})
            block(row)->setVisible(ChargeViewRules::showsBlock(row, s));
        showNotificationNotice(s);
    });
}

void SmartAlertRows::showNotificationNotice(const AlertSettings& s) {
    // Without a service the status counts as not yet decided, so the rule below still gets a valid
    // value.
    const NotificationStatus status =
        notifications_ ? notifications_->status() : NotificationStatus::NotDetermined;
    // Looking for the settings program only where the notice could offer it.
    const bool hasSettingsPage =
        status == NotificationStatus::Denied && NotificationMirror::hasSettingsPage();
    const std::optional<ChargeViewRules::NotificationNotice> notice =
        ChargeViewRules::notificationNotice(s.lowNotificationCenter(), status, hasSettingsPage);
    notice_->setVisible(notice.has_value());
    // A hidden notice keeps its old sentence; the text and the link are set again the next time it
    // applies.
    if (!notice) return;
    noticeText_->setText(notice->text);
    noticeLink_->setVisible(notice->showsSettingsLink);
}

// Asks only while the desktop copy is turned on. A changed status comes back through
// statusChanged, which the constructor connects to sync, and so reaches the notice.
void SmartAlertRows::refreshNotificationStatus() {
    if (alerts_ && alerts_->lowNotificationCenter() && notifications_) notifications_->refresh();
}

bool SmartAlertRows::eventFilter(QObject* watched, QEvent* event) {
    // Catches the row each time it appears, since the permission may have been changed in the
    // system's settings while it was out of sight.
    if (watched == group(Row::lowPredictive) && event->type() == QEvent::Show) refreshNotificationStatus();
    // The event is passed on, not consumed, so the group is still shown as usual.
    return QWidget::eventFilter(watched, event);
}

// Can run often, on any settings change, so what it reaches should be cheap when nothing differs;
// PowerTextLabel::setText, for one, returns at once on equal text.
void SmartAlertRows::sync() {
    bindings_.sync();
}
