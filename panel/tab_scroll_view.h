#pragma once

#include <QPointer>
#include <QScrollArea>

class TabPage;

// One tab's page in a vertical scroll view without visible scroll bars: the page stretched to the
// full width, 2 above and below it, and on the stable panel a zero-height top anchor named after
// the tab. It reports the padded content's height and serves the page's reveal requests.
class TabScrollView : public QScrollArea {
    Q_OBJECT

public:
    // The reveal waits this long, then scrolls along a spring of response 0.34 s.
    static constexpr int kRevealDelayMs = 60;
    static constexpr double kRevealResponse = 0.34;
    static constexpr double kRevealDamping = 0.85;

    // Takes `page`. An empty `anchorName` leaves the anchor out.
    TabScrollView(TabPage* page, const QString& anchorName, QWidget* parent = nullptr);

    TabPage* page() const { return page_; }
    QWidget* anchor() const { return anchor_; }
    // The page's height with its padding, at the view's width.
    double contentHeight() const;
    // Scrolls the anchor to the top edge at once.
    void scrollToTop();
    // After the reveal delay, scrolls so the element named `identifier` ends at the bottom edge.
    void reveal(const QString& identifier);

Q_SIGNALS:
    void contentHeightChanged(double height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void remeasure();

    QPointer<TabPage> page_;
    QWidget* column_ = nullptr;
    QWidget* anchor_ = nullptr;
    double reportedHeight_ = -1;
};
