#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QAction;
class QMenu;

// The export area's sizes, in points.
struct InsightsExportMetrics {
    double spacing = 4;     // between the controls and the saved note
    double rowSpacing = 8;  // between the button and the menu
    double controlHeight = 28;
    double menuWidth = 34;
    double buttonCornerRadius = 6;
    double buttonPixelSize = 13;
    double buttonSymbolPixelSize = 15;
    double buttonSymbolGap = 6;
    double menuSymbolPixelSize = 17;
    double notePixelSize = 10;
    double disabledOpacity = 0.35;
    double nominalWidth = 368;  // the panel's content width, for the size hint

    QFont buttonFont() const;
    QFont noteFont() const;
};

struct InsightsExportLayout {
    QRectF button, menu, note;
    double height = 0;
};

// The foot of the Insights tab: the "Export Battery Report Card" button, beside it the "…" menu of
// the other exports, and under them the note that says where the last export went. The controls
// only ask; the view does the exports.
class InsightsExportArea : public QWidget {
    Q_OBJECT

public:
    explicit InsightsExportArea(QWidget* parent = nullptr);

    QAbstractButton* exportButton() const { return button_; }
    QAbstractButton* menuButton() const { return menuButton_; }
    QMenu* menu() const { return menu_; }
    QAction* pdfAction() const { return pdf_; }
    QAction* historyAction() const { return history_; }
    QAction* timelineAction() const { return timeline_; }
    QAction* everythingAction() const { return everything_; }

    // Both controls follow whether there is a battery reading to export.
    void setControlsEnabled(bool enabled);
    bool isNoteShown() const { return noteShown_; }
    void setNoteShown(bool shown);

    static InsightsExportLayout layOut(double width, bool noteShown, const InsightsExportMetrics& metrics = {});
    static QString buttonTitle();
    static QString noteText();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    QAbstractButton* button_ = nullptr;
    QAbstractButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* pdf_ = nullptr;
    QAction* history_ = nullptr;
    QAction* timeline_ = nullptr;
    QAction* everything_ = nullptr;
    bool noteShown_ = false;
};
