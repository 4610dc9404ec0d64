#pragma once

#include "devices/devices_view.h"
#include "ui/dynamic_color.h"

#include <QAbstractButton>
#include <QFont>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

// The Devices tab's sizes, in points, and its type by pixel size.
struct DevicesTabMetrics {
    double columnSpacing = 12;
    double cardRadius = 10;
    double cardPadding = 10;
    double rowSpacing = 12;  // ring, texts, levels
    double textSpacing = 2;  // between the lines beside a ring
    double subtitleSpacing = 6;
    double trailingGap = 6;  // at least this before a row's levels
    double chipSpacing = 8;
    double chipInnerSpacing = 3;
    double cardSpacing = 8;  // between an iOS card's header row and its table
    double detailSpacing = 5;
    double dividerPadding = 2;
    double placeholderSize = 16;  // a spinner, or the clear square that keeps its place
    double usbSymbolFrame = 28;
    double emptySpacing = 8;
    double airPodsCardSpacing = 7;
    double switchGap = 8;
    double noticeSpacing = 5;
    double noticeGap = 4;
    double warnLabelSpacing = 2;
    double boltPixelSize = 8;

    double calloutPixelSize = 12;
    double captionPixelSize = 10;
    double caption2PixelSize = 10;
    double title2PixelSize = 17;

    QFont callout() const;
    QFont calloutSemibold() const;
    QFont caption() const;
    QFont captionMedium() const;
    QFont caption2() const;
    QFont title2() const;
};

// The colour of a level's figure.
const DynamicColor& levelToneColor(DevicesView::LevelTone tone);
// Text from outside made safe for a tooltip, which would read text that looks like markup as rich
// text: always plain.
QString plainToolTip(const QString& text);

// A text in one font and colour, drawn as plain text whatever it holds (names come from outside).
// It wraps onto as many lines as it needs, or at most `maxLines` with the last one cut short; with
// one line it keeps to its natural width.
class DeviceText : public QWidget {
    Q_OBJECT

public:
    DeviceText(const QString& text, const QFont& font, const DynamicColor& color, int maxLines = 1,
               QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(const DynamicColor& color);
    // Digits of equal width (one line).
    void setTabular(bool tabular);

    bool hasHeightForWidth() const override { return maxLines_ != 1; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList lines(double width) const;
    double lineHeight() const;

    QString text_;
    QFont font_;
    DynamicColor color_;
    int maxLines_;  // 0: as many as needed
    bool tabular_ = false;
};

// A symbol drawn at a glyph size in one colour, centred in its frame.
class DeviceSymbol : public QWidget {
    Q_OBJECT

public:
    DeviceSymbol(const QString& name, double pixelSize, const DynamicColor& color, QWidget* parent = nullptr);
    QString name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    double pixelSize_;
    DynamicColor color_;
};

// The small indeterminate progress indicator: spokes turning a step at a time, only while it is on
// screen (never in a picture drawn by the render modes). Every spinner on screen turns on one
// shared timer, which runs only while one shows: a list of devices still connecting wakes the
// program once a step, not once per row.
class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    explicit ActivitySpinner(QWidget* parent = nullptr);
    ~ActivitySpinner() override;
    bool isTurning() const;
    QSize sizeHint() const override;

    // Whether the shared timer runs, and the step every spinner shows.
    static bool clockRuns();
    static int clockStep();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// One small labelled level: the label, a bolt while charging, the percent.
class LevelChipView : public QWidget {
    Q_OBJECT

public:
    explicit LevelChipView(const DevicesView::LevelChip& chip, QWidget* parent = nullptr);
    const DevicesView::LevelChip& chip() const { return chip_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DevicesView::LevelChip chip_;
    DevicesTabMetrics metrics_;
};

// The bell with a device's warn level. As a menu it opens the six levels (a checkmark on the
// current one) and hands the chosen one to `choose`; as a label alone (pictures drawn by the render
// modes) it does nothing and says nothing more to assistive tools.
class WarnLevelControl : public QAbstractButton {
    Q_OBJECT

public:
    WarnLevelControl(qint64 current, bool interactive, std::function<void(qint64)> choose,
                     QWidget* parent = nullptr);

    qint64 current() const { return current_; }
    bool isInteractive() const { return interactive_; }
    // The accessibility value ("20%", "Never"); empty for the label alone.
    QString accessibleValue() const { return accessibleValue_; }
    // The menu as it would open now (built afresh each time).
    QMenu* buildMenu();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    qint64 current_;
    bool interactive_;
    std::function<void(qint64)> choose_;
    QString accessibleValue_;
    DevicesTabMetrics metrics_;
};

// A flat text button in the accent colour ("Open Settings").
class DeviceLinkButton : public QAbstractButton {
    Q_OBJECT

public:
    DeviceLinkButton(const QString& title, const QFont& font, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
};

// A hairline across the column, with room above and below it.
class DeviceDivider : public QWidget {
    Q_OBJECT

public:
    explicit DeviceDivider(double padding, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double padding_;
};
