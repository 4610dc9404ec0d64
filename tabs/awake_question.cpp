/*
 * Draws one modal question and returns its answer. askAwakeQuestion builds a frameless dialog
 * around an AwakeQuestionView, runs it, and hands back the index that the view's answered signal
 * delivered, or -1. The view computes no positions of its own: sizeHint, resizeEvent and
 * paintEvent each call layOutAwakeQuestion with the same alert and default metrics, so the window
 * size, the button geometry and the painted parts agree as long as that function depends on
 * nothing else. The view paints backdrop, badge and texts, while the answers are child buttons
 * that paint themselves.
 */
#include "tabs/awake_question.h"

#include "platform/platform.h"
#include "platform/screen_provider.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/soft_shadow.h"
#include "ui/symbols.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

const AwakeQuestionMetrics kMetrics;
// Shared by titleHeight and paintTexts: the title must be measured with the flags it is drawn
// with, or the reserved height would not match its wrapped lines.
constexpr int kTitleFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
constexpr QFont::Weight kButtonWeight = QFont::DemiBold;

QFont titleFont() {
    return interfaceFont(kMetrics.titlePixelSize, QFont::Bold);
}

QFont bodyFont() {
    return interfaceFont(kMetrics.bodyPixelSize, QFont::Normal);
}

// The explanation's paragraphs and bullets as lines a text layout breaks at.
QString bodyLines(const QString& informative) {
    QString lines = informative;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return lines;
}

// The zero-height rectangle only fixes the width to wrap at; the bounds grow downward to the full
// wrapped height, which is rounded up so the last line keeps its room.
double titleHeight(const QString& title, double width) {
    const QRectF bounds = QFontMetricsF(titleFont()).boundingRect(QRectF(0, 0, width, 0), kTitleFlags, title);
    return std::ceil(bounds.height());
}

}  // namespace

// Stacks the parts downward with a running y. With the default metrics the inner width is 420 - 2
// * 24 = 372, the badge sits at x = (420 - 52) / 2 = 184 from y 24 to 76, and the title starts at
// 76 + 14 = 90. Without an explanation, body stays an empty rectangle and its gap is left out as
// well; paintTexts relies on that emptiness.
AwakeQuestionLayout layOutAwakeQuestion(const AwakeAlert& alert, const AwakeQuestionMetrics& m) {
    AwakeQuestionLayout layout;
    const double inner = m.width - 2 * m.padding;
    double y = m.padding;
    layout.badge = QRectF((m.width - m.badgeDiameter) / 2, y, m.badgeDiameter, m.badgeDiameter);
    y = layout.badge.bottom() + m.badgeToTitle;
    layout.title = QRectF(m.padding, y, inner, titleHeight(alert.message, inner));
    y = layout.title.bottom();
    if (!alert.informative.isEmpty()) {
        y += m.titleToBody;
        layout.body = QRectF(m.padding, y, inner, WrappedText::height(bodyFont(), bodyLines(alert.informative), inner));
        y = layout.body.bottom();
    }
    y += m.bodyToButtons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        // The spacing goes between buttons only, so two buttons take 32 + 8 + 32 = 72.
        if (i > 0) y += m.buttonSpacing;
        layout.buttons.append(QRectF(m.padding, y, inner, m.buttonHeight));
        y += m.buttonHeight;
    }
    // Rounded up here because toSize() in sizeHint rounds to the nearest integer and could
    // otherwise cut a fraction off the bottom padding.
    layout.size = QSizeF(m.width, std::ceil(y + m.padding));
    return layout;
}

// Makes one child button per answer, in order; the view owns them as their parent and buttons_
// only refers to them. A button's position in the list is the index that answered reports, so the
// order of alert.buttons must match what the caller expects.
AwakeQuestionView::AwakeQuestionView(const AwakeAlert& alert, QWidget* parent) : QWidget(parent), alert_(alert) {
    setObjectName(QStringLiteral("awakeQuestion"));
    setAccessibleName(alert.message);
    setAccessibleDescription(alert.informative);
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        auto* button = new AwakeQuestionButton(alert.buttons[i], i == 0, this);
        button->setObjectName(QStringLiteral("answer%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { Q_EMIT answered(static_cast<int>(i)); });
        buttons_.append(button);
    }
    // Focus given to the view lands on the first answer, which is how askAwakeQuestion can focus
    // it without knowing the buttons.
    if (!buttons_.isEmpty()) setFocusProxy(buttons_.first());
    resize(sizeHint());
}

QSize AwakeQuestionView::sizeHint() const {
    return layOutAwakeQuestion(alert_).size.toSize();
}

void AwakeQuestionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout follows the metrics and not the widget's actual size: making the view larger does
    // not stretch or recentre the buttons.
    const AwakeQuestionLayout layout = layOutAwakeQuestion(alert_);
    for (qsizetype i = 0; i < buttons_.size() && i < layout.buttons.size(); ++i)
        buttons_[i]->setGeometry(layout.buttons[i].toRect());
}

// Receives the keys that the focused button leaves unhandled. Escape stops here and is not passed
// on, so the dialog ends through answered(-1) and not through its own Escape handling.
void AwakeQuestionView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT answered(-1);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The window's focused answer (the window need not be the active one), else the first.
        for (QAbstractButton* button : buttons_) {
            if (button == focusWidget()) {
                // click() emits clicked as a mouse click would, so keyboard and mouse answers take
                // the same path to answered.
                button->click();
                return;
            }
        }
        if (!buttons_.isEmpty()) buttons_.first()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AwakeQuestionView::mousePressEvent(QMouseEvent* event) {
    // A frameless window: the window manager moves it from its background.
    if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr)
        window()->windowHandle()->startSystemMove();
}

// The backdrop covers the whole widget and has to come first; badge and texts go over it, and the
// child buttons are painted after this returns.
void AwakeQuestionView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const AwakeQuestionLayout layout = layOutAwakeQuestion(alert_);
    paintBackdrop(painter);
    paintBadge(painter, layout.badge);
    paintTexts(painter, layout);
}

void AwakeQuestionView::paintBackdrop(QPainter& painter) const {
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, Palette::launchSkyTop);
    sky.setColorAt(1, Palette::launchSkyBottom);
    painter.fillRect(rect(), sky);
    // A stroke is centred on its path, so the rectangle is pulled in by half the rim's width to
    // keep the whole line inside the widget.
    const double half = kMetrics.rimWidth / 2;
    painter.setPen(QPen(Palette::launchRim, kMetrics.rimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void AwakeQuestionView::paintBadge(QPainter& painter, const QRectF& badge) const {
    const double radius = badge.width() / 2;
    // The glow goes down before the disc, which then covers its middle. For the default badge the
    // radius is 26.
    paintSoftShadow(painter, badge, radius, Palette::launchGlow, radius / 2, QPointF());
    QLinearGradient fill(badge.topLeft(), badge.bottomRight());
    // The dark variant is fixed, not taken from the widget's appearance, because the sky behind it
    // is the same in either appearance.
    fill.setColorAt(0, Palette::violetTop.resolve(Appearance::Dark));
    fill.setColorAt(1, Palette::violetBottom.resolve(Appearance::Dark));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(badge);
    const QString symbol = QStringLiteral("laptopcomputer");
    const QSizeF size = Symbols::size(symbol, kMetrics.symbolPixelSize);
    Symbols::draw(painter, symbol, QRectF(badge.center() - QPointF(size.width() / 2, size.height() / 2), size),
                  Palette::launchText);
}

void AwakeQuestionView::paintTexts(QPainter& painter, const AwakeQuestionLayout& layout) const {
    painter.setFont(titleFont());
    painter.setPen(Palette::launchText);
    painter.drawText(layout.title, kTitleFlags, alert_.message);
    if (layout.body.isEmpty()) return;
    painter.setPen(Palette::launchSecondaryText);
    // Font, text and width are the ones layOutAwakeQuestion measured with; changing one here
    // without the other would make the body overlap the buttons or leave a gap.
    WrappedText::draw(painter, bodyFont(), layout.body.topLeft(), layout.body.width(), bodyLines(alert_.informative));
}

AwakeQuestionButton::AwakeQuestionButton(const QString& title, bool prominent, QWidget* parent)
    : KeyboardButton(title, parent), prominent_(prominent) {
    setCursor(Qt::PointingHandCursor);
}

// Paints in layers: the filled shape, the pressed veil over it, the focus ring, and the title last
// so that neither veil nor ring dims it.
void AwakeQuestionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double half = kMetrics.rimWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(half, half, -half, -half);
    const double radius = kMetrics.buttonRadius;
    if (prominent_) {
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, Palette::violetTop.resolve(Appearance::Dark));
        fill.setColorAt(1, Palette::violetBottom.resolve(Appearance::Dark));
        painter.setPen(QPen(Palette::launchRim, kMetrics.rimWidth));
        painter.setBrush(fill);
    } else {
        painter.setPen(QPen(Palette::launchGlassRim, kMetrics.rimWidth));
        painter.setBrush(Palette::launchGlass);
    }
    painter.drawRoundedRect(shape, radius, radius);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::launchPressedVeil);
        painter.drawRoundedRect(shape, radius, radius);
    }
    if (showsFocusRing()) {
        // The ring is wider than the rim, so it has its own inset: half of 2, which is 1, against
        // 0.5 for the shape.
        const double inset = kMetrics.focusRimWidth / 2;
        painter.setPen(QPen(Palette::launchFocusRim, kMetrics.focusRimWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    }
    const QFont font = interfaceFont(kMetrics.buttonTextPixelSize, kButtonWeight);
    painter.setFont(font);
    painter.setPen(Palette::launchText);
    // Keeps one corner radius free on each side: a 372 wide button leaves 372 - 2 * 9 = 354 for
    // the title before it is elided.
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, width() - 2 * radius);
    painter.drawText(rect(), Qt::AlignCenter, shown);
}

// Blocks in a nested event loop until the dialog ends, so other events of the program are still
// handled meanwhile. The dialog lives on the stack and owns the view.
int askAwakeQuestion(const AwakeAlert& alert) {
    QDialog dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog.setObjectName(QStringLiteral("awakeQuestionWindow"));
    dialog.setWindowTitle(alert.message);
    auto* view = new AwakeQuestionView(alert, &dialog);
    dialog.setFixedSize(view->sizeHint());
    view->setGeometry(dialog.rect());
    // Stays -1 when the dialog closes without the view having answered, for instance when the
    // window system closes it.
    int answer = -1;
    QObject::connect(view, &AwakeQuestionView::answered, &dialog, [&dialog, &answer](int index) {
        // The index travels in this variable, not in the dialog's result code, which is Accepted
        // even for Escape's -1.
        answer = index;
        dialog.done(QDialog::Accepted);
    });
    // The screen provider's primary screen is preferred, with Qt's as the fallback. If neither
    // gives an area, the dialog is not moved and its place is left to the window system.
    QRect available;
    if (const std::optional<ScreenInfo> primary = Platform::screenProvider().primary())
        available = primary->availableFrame.toAlignedRect();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        available = screen->availableGeometry();
    if (!available.isEmpty()) dialog.move(available.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    // Passes through the focus proxy to the first button, so Return pressed at once chooses the
    // first answer.
    view->setFocus(Qt::ActiveWindowFocusReason);
    dialog.exec();
    return answer;
}
