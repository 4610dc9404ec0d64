#pragma once

#include "ui/keyboard_button.h"

#include <QAbstractButton>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>

// One modal question of the stay-awake card: its message, its explanation and its buttons in order.
struct AwakeAlert {
    QString message;
    QString informative;
    QStringList buttons;

    bool operator==(const AwakeAlert&) const = default;
};
// Shows an alert and answers the index of the button chosen (anything else: none was).
using AwakeAlertPresenter = std::function<int(const AwakeAlert&)>;

// The question's sizes, in points.
struct AwakeQuestionMetrics {
    double width = 420;
    double padding = 24;
    double badgeDiameter = 52;
    double symbolPixelSize = 24;
    double badgeToTitle = 14;
    double titlePixelSize = 17;
    double titleToBody = 10;
    double bodyPixelSize = 12.5;
    double bodyToButtons = 22;
    double buttonHeight = 32;
    double buttonSpacing = 8;
    double buttonRadius = 9;
    double buttonTextPixelSize = 13;
    double rimWidth = 1;
    double focusRimWidth = 2;
};

// Where the question's parts go, top to bottom in a window of `size`.
struct AwakeQuestionLayout {
    QSizeF size;
    QRectF badge;
    QRectF title;
    QRectF body;
    QList<QRectF> buttons;
};
AwakeQuestionLayout layOutAwakeQuestion(const AwakeAlert& alert, const AwakeQuestionMetrics& metrics = {});

// The question as the launch windows look: a violet night sky, the lid-closed laptop in a violet
// badge, the message as its title, the explanation under it, and one full-width button per answer,
// the first one filled. The buttons take the keyboard's focus; Return chooses the focused one,
// Escape none. Dragging the background moves the window.
class AwakeQuestionView : public QWidget {
    Q_OBJECT

public:
    explicit AwakeQuestionView(const AwakeAlert& alert, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QList<QAbstractButton*> buttons() const { return buttons_; }

Q_SIGNALS:
    // The index of the chosen button, or -1 when the question was put away without an answer.
    void answered(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void paintBackdrop(QPainter& painter) const;
    void paintBadge(QPainter& painter, const QRectF& badge) const;
    void paintTexts(QPainter& painter, const AwakeQuestionLayout& layout) const;

    AwakeAlert alert_;
    QList<QAbstractButton*> buttons_;
};

// One answer of the question: a rounded button across the question's width, filled violet when it
// is the first answer, else glass; ringed while the keyboard's focus is on it.
class AwakeQuestionButton : public KeyboardButton {
    Q_OBJECT

public:
    AwakeQuestionButton(const QString& title, bool prominent, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool prominent_;
};

// Asks `alert` in a window of its own, above the others and centred on the primary screen, and
// waits for the answer: the index of the chosen button, or -1.
int askAwakeQuestion(const AwakeAlert& alert);
