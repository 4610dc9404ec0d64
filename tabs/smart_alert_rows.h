#pragma once

#include "platform/desktop_notifications.h"
#include "settings/alert_settings.h"
#include "tabs/charge_view_rules.h"
#include "ui/dynamic_color.h"
#include "ui/setting_bindings.h"

#include <QPointer>
#include <QWidget>

#include <array>

class NotificationMirror;
class PanelSlider;
class PanelSwitch;
class PowerTextLabel;
class QBoxLayout;

// The content of the Power tab's alert card: seven rows, one per kind of smart alert, each with
// its icon, title, explanation and switch, and under a row that is on the controls that tune it
// (a slider, further switches, a note, the notifications-off notice). Every control edits one
// alert setting at once through one binding each; the rows follow the settings and the mirror's
// status as they change.
class SmartAlertRows : public QWidget {
    Q_OBJECT

public:
    using Row = ChargeViewRules::Row;
    static constexpr int kRowCount = 7;

    // Sizes, in points.
    static constexpr double kTextInset = 51;  // dividers and blocks start under the texts
    static constexpr double kRowSpacing = 11;
    static constexpr double kRowHorizontalPadding = 12;
    static constexpr double kRowVerticalPadding = 8;
    static constexpr double kGroupSpacing = 6;
    static constexpr double kBlockTrailing = 12;
    static constexpr double kBlockBottom = 4;
    static constexpr double kLowOptionsBottom = 6;
    static constexpr double kOptionsSpacing = 9;
    static constexpr double kSliderRowSpacing = 10;
    static constexpr double kValueWidth = 38;
    static constexpr double kHeatValueWidth = 46;
    static constexpr double kHeatBlockSpacing = 3;
    static constexpr double kNoticeSpacing = 5;
    static constexpr double kMinimumSpacer = 8;
    static constexpr double kCalloutPixelSize = 12;
    static constexpr double kCaptionPixelSize = 10;
    static constexpr double kCaption2PixelSize = 10;

    // `alerts` and `notifications` must outlive the rows.
    SmartAlertRows(AlertSettings* alerts, NotificationMirror* notifications, DynamicColor green,
                   QWidget* parent = nullptr);

    // Reads every setting, the temperature unit and the mirror's status into the controls.
    void sync();
    // Asks the mirror for the status, when the Notification Center option is on.
    void refreshNotificationStatus();

    PanelSwitch* rowSwitch(Row row) const { return rows_[index(row)].toggle; }
    QWidget* block(Row row) const { return rows_[index(row)].block; }
    PanelSlider* slider(Row row) const { return rows_[index(row)].slider; }
    PowerTextLabel* valueText(Row row) const { return rows_[index(row)].value; }
    QWidget* group(Row row) const { return rows_[index(row)].group; }
    PanelSwitch* stickyLowSwitch() const { return stickyLow_; }
    PanelSwitch* notificationCenterSwitch() const { return notificationCenter_; }
    PanelSwitch* deviceStickySwitch() const { return deviceSticky_; }
    QWidget* notificationsOffNotice() const { return notice_; }
    bool heatInFahrenheit() const { return heatFahrenheit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowParts {
        QWidget* group = nullptr;
        PanelSwitch* toggle = nullptr;
        QWidget* block = nullptr;
        PanelSlider* slider = nullptr;
        PowerTextLabel* value = nullptr;
    };

    static int index(Row row) { return static_cast<int>(row); }

    void addGroups();
    void addBlocks();
    void addHeatBlock();
    QWidget* makeGroup(Row row, const QString& title, const QString& explanation, const QString& symbol,
                       const DynamicColor& tint);
    QWidget* makeBlock(Row row, double bottom);
    QWidget* makeSliderRow(Row row, const QString& label, double lower, double upper, double step,
                           double valueWidth);
    PanelSwitch* makeSubOption(QBoxLayout* into, const QString& title, const QString& explanation);
    QWidget* makeNotice();
    void showNotificationNotice(const AlertSettings& s);
    void bindSettings();

    QPointer<AlertSettings> alerts_;
    QPointer<NotificationMirror> notifications_;
    DynamicColor green_;
    std::array<RowParts, kRowCount> rows_{};
    PanelSwitch* stickyLow_ = nullptr;
    PanelSwitch* notificationCenter_ = nullptr;
    PanelSwitch* deviceSticky_ = nullptr;
    QWidget* notice_ = nullptr;
    PowerTextLabel* noticeText_ = nullptr;
    QWidget* noticeLink_ = nullptr;
    bool heatFahrenheit_ = false;
    SettingBindings<AlertSettings> bindings_{alerts_};
};
