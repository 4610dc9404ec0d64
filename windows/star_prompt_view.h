#pragma once

#include "windows/repository_address.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class PaintedControlButton;
class ViewMotion;

// The star request: the application's icon with a gold star badge that springs in, a title and a
// line of explanation, a card naming the source repository, a large "Star on GitHub" button and a
// small "Not now", on a violet night sky. Return stars, Escape is "Not now"; the card stars too.
// The card and the two buttons are buttons the keyboard reaches (Tab, then Space, Return or Enter),
// drawn by the view.
// It holds no logic beyond the badge's entrance; the actions are handed in.
class StarPromptView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 440;

    // `topBand`: the room left above the rows for a window's title band (none in a render).
    StarPromptView(std::function<void()> onStar, std::function<void()> onDismiss,
                   std::optional<RepositoryAddress> repository, double topBand = 0,
                   QWidget* parent = nullptr);
    ~StarPromptView() override;

    // Whether the desktop asks for reduced motion (the platform's answer by default).
    void setReduceMotion(std::function<bool()> reduceMotion);

    // The badge's entrance: at once under reduced motion, in an asset render or off screen, else
    // a spring after a short delay. Showing the view runs it; a render calls it itself.
    void appear();

    // The rows' own height, without the title band.
    double fittingHeight() const;
    bool badgeIn() const { return badgeIn_; }
    // The badge's entrance as drawn: 0 before, 1 once in (a spring may pass 1 on the way).
    double badgePresence() const;
    bool isAnimating() const;

    struct Layout {
        QRectF icon;
        QRectF badge;
        QRectF title;
        QRectF explanation;
        QRectF card;  // empty without a repository
        QRectF starButton;
        QRectF notNow;
    };
    Layout layOut() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void star();
    void dismiss();
    void placeButtons();
    double rowsTopPadding() const;

    void paintBackdrop(QPainter& painter) const;
    void paintIcon(QPainter& painter, const QRectF& icon) const;
    void paintBadge(QPainter& painter, const QRectF& badge) const;
    void paintCard(QPainter& painter, const QRectF& card) const;
    void paintStarButton(QPainter& painter, const QRectF& button) const;

    std::function<void()> onStar_;
    std::function<void()> onDismiss_;
    std::function<bool()> reduceMotion_;
    std::optional<RepositoryAddress> repository_;
    double topBand_ = 0;
    bool badgeIn_ = false;
    PaintedControlButton* cardButton_ = nullptr;  // none without a repository
    PaintedControlButton* starButton_ = nullptr;
    PaintedControlButton* notNowButton_ = nullptr;
    QImage iconFile_;  // the program's own icon file, when it ships one
    ViewMotion* badgeMotion_ = nullptr;
};
