#pragma once

#include <QBrush>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// A painted text that wraps to its width and fills with a colour or a top-to-bottom gradient.
class ShowcaseText : public QWidget {
public:
    ShowcaseText(QString text, QFont font, QBrush brush, Qt::Alignment alignment, QWidget* parent = nullptr);
    void setTopGradient(const QColor& top, const QColor& bottom);
    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QBrush brush_;
    Qt::Alignment alignment_;
    std::optional<std::pair<QColor, QColor>> gradient_;
};

// One line of the AirPods card's levels: a label and a value with steady digits, dimmed for the case.
class AirPodsLevelRow : public QWidget {
public:
    AirPodsLevelRow(QString label, QString value, bool dimmed, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString value_;
    bool dimmed_;
};

// The card layout of the showcase's six features: a 48-point visual, an optional green stat with
// its unit, a title and a detail, on a dark rounded card.
class ShowcaseCard : public QWidget {
public:
    ShowcaseCard(QWidget* visual, QString stat, QString unit, QString title, QString detail,
                 QWidget* parent = nullptr);
    bool hasStat() const { return !stat_.isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString stat_;
};

// The what's-new page of a big release: the hero with the singularity's live preview and its play
// button, two rows of three feature cards, and the footer with "Got it" (Return presses it).
class WhatsNewShowcase : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 820;

    // `reduceMotion` drops the play button and stills the preview; `play` is the button's action.
    WhatsNewShowcase(QString version, std::function<void()> onClose, bool reduceMotion,
                     std::function<void()> play, QWidget* parent = nullptr);

    // The hero's elements, top to bottom (four under Reduce Motion, five otherwise).
    QList<QWidget*> heroElements() const;
    QList<ShowcaseCard*> cards() const { return cards_; }
    int fittingHeight() const;

    void pressPlay();
    void pressGotIt();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHero(const QString& version, bool reduceMotion);
    QWidget* makeCardRow(int row);
    QWidget* makeFooter();

    std::function<void()> onClose_;
    std::function<void()> play_;
    QWidget* hero_ = nullptr;
    QList<ShowcaseCard*> cards_;
};
