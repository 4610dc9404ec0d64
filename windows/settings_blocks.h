#pragma once

#include "ui/dynamic_color.h"
#include "ui/panel_switch.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;

// The pieces every settings pane is built from: the pane frame, the titled section card, rows with
// a symbol column, the switch row, dividers and painted texts. Sizes are in points.
namespace SettingsMetrics {
inline constexpr double kPaneWidth = 460;
inline constexpr double kPanePadding = 18;
inline constexpr int kPaneSpacing = 12;
inline constexpr double kSectionPadding = 11;
inline constexpr int kSectionSpacing = 8;
inline constexpr double kSectionCornerRadius = 12;
inline constexpr double kTitleTracking = 0.6;
inline constexpr int kRowSpacing = 10;
inline constexpr double kSymbolColumn = 24;
inline constexpr double kIndent = kSymbolColumn + kRowSpacing;  // under a row's text
inline constexpr double kDividerOpacity = 0.4;
inline constexpr double kCallout = 12;
inline constexpr double kCaption = 10;
inline constexpr double kCaption2 = 10;
inline constexpr double kHairline = 1;
inline constexpr double kSpacerMinimum = 8;  // between a row's text and its control
inline constexpr double kPickerFont = 11;
inline constexpr int kPickerHeight = 22;
}  // namespace SettingsMetrics

// A painted text in a named colour that follows the view's appearance; it wraps onto as many lines
// as its width needs unless it is a single line.
class SettingsText : public QWidget {
    Q_OBJECT

public:
    SettingsText(const QString& text, double pixelSize, QFont::Weight weight, const DynamicColor& color,
                 QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(const DynamicColor& color);
    DynamicColor color() const { return color_; }
    void setSingleLine(bool on);
    void setTracking(double points);
    void setTabularDigits(bool on) { tabular_ = on; }
    void setAlignment(Qt::Alignment alignment);

    QFont font() const;
    bool hasHeightForWidth() const override { return !singleLine_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    double pixelSize_;
    QFont::Weight weight_;
    DynamicColor color_;
    bool singleLine_ = false;
    bool tabular_ = false;
    double tracking_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

// A symbol drawn in a fixed-width column, centred.
class SettingsSymbol : public QWidget {
    Q_OBJECT

public:
    SettingsSymbol(const QString& name, double pointSize, const DynamicColor& color, double columnWidth,
                   QWidget* parent = nullptr);
    QString name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    double pointSize_;
    DynamicColor color_;
    double columnWidth_;
};

// The line between two rows of one section, at 40 % of the separator colour.
class SettingsDivider : public QWidget {
    Q_OBJECT

public:
    explicit SettingsDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The frame of one tab's pane: 460 wide, padded 18, its content stacked with 12 between, over the
// pane's dark top-to-bottom gradient (kept in both appearances).
class SettingsPane : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPane(QWidget* parent = nullptr);
    QVBoxLayout* stack() const { return stack_; }
    void add(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* stack_;
};

// A titled card inside a pane: the upper-case title in small secondary letters, then the rows.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return rows_; }
    void add(QWidget* widget);
    void addDivider();
    QString title() const;

private:
    QVBoxLayout* rows_;
    SettingsText* title_;
};

namespace SettingsBlocks {

// A row: centred vertically, 10 between its items, the symbol (when named) in the 24-point column.
QWidget* row(const QString& symbol, const QList<QWidget*>& items, QWidget* parent = nullptr);
// The row's title in the callout font.
SettingsText* calloutText(const QString& text);
// A small note in the caption2 font, secondary.
SettingsText* noteText(const QString& text);
// `widget` indented by the symbol column and the row spacing.
QWidget* indented(QWidget* widget);
// A small bordered push button.
QAbstractButton* smallButton(const QString& title);
// `items` stacked top to bottom, `spacing` apart, with no margins.
QWidget* stackOf(const QList<QWidget*>& items, int spacing, QWidget* parent = nullptr);
// A pop-up menu of `titles` in the picker font, as wide as its longest title.
QComboBox* menuPicker(const QStringList& titles);
// The layout of a pane's content: its cards stacked 12 apart.
QVBoxLayout* paneStack(QWidget* pane);

}  // namespace SettingsBlocks

// A row with a symbol, a title over a detail and the panel's switch at small size on the right.
class ToggleRow : public QWidget {
    Q_OBJECT

public:
    ToggleRow(const QString& symbol, const QString& title, const QString& detail, QWidget* parent = nullptr);

    PanelSwitch* toggle() const { return switch_; }
    SettingsText* detail() const { return detail_; }
    // Shows `on` without sending `toggled`.
    void setOn(bool on);

Q_SIGNALS:
    // The user flipped the switch.
    void toggled(bool on);

private:
    PanelSwitch* switch_;
    SettingsText* detail_;
};
