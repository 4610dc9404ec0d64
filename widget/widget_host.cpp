/*
 * Shows battery cards on the desktop and keeps them current. WidgetHost asks its provider for one
 * timeline per card, hands each card the entry for the moment, and sets a single timer for the
 * earliest date ahead. When the timer fires, advance() either moves the cards on or reloads, and
 * both paths end in schedule(). Cards report being shown or hidden, which also leads to
 * schedule(), so the timer follows their visibility. Dragged positions go to a settings suite,
 * from which a new card reads its place.
 */
#include "widget/widget_host.h"

#include "platform/localization.h"
#include "platform/power_events.h"
#include "platform/widget_center_bus.h"
#include "platform/window_hints.h"
#include "widget/widget_card.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The first card's distance from the screen's top-right corner, and between cards.
constexpr int kScreenMargin = 24;
constexpr int kCardSpacing = 16;

}  // namespace

DesktopCardWindow::DesktopCardWindow(WidgetFamily family, Defaults places, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint),
      family_(family),
      places_(std::move(places)) {
    entry_.family = family;
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(displayName());
    setAccessibleName(displayName());
    setAccessibleDescription(description());
    const QSizeF points = WidgetCard::size(family);
    setFixedSize(static_cast<int>(points.width()), static_cast<int>(points.height()));
    if (const std::optional<QPoint> place = rememberedPlace(places_, family)) move(*place);
    WindowHints::skipTaskbarAndPager(this);
}

void DesktopCardWindow::setEntry(const BatteryEntry& entry) {
    // An equal entry causes no repaint, so the host can hand over the current entry again at no
    // cost.
    if (entry == entry_) return;
    entry_ = entry;
    // The window's size was fixed from its own family at construction, so an entry of another
    // family must not change what is drawn.
    entry_.family = family_;
    update();
}

void DesktopCardWindow::setAppearance(Appearance appearance) {
    if (appearance == appearance_) return;
    appearance_ = appearance;
    update();
}

QString DesktopCardWindow::displayName() {
    return localized(QStringLiteral("Battery"));
}

QString DesktopCardWindow::description() {
    return localized(QString::fromUtf8(
        "Your laptop’s charge and health, with your iPhone and AirPods in the larger size."));
}

QString DesktopCardWindow::placeKey(WidgetFamily family) {
    return QStringLiteral("position.") + WidgetHost::familyName(family);
}

std::optional<QPoint> DesktopCardWindow::rememberedPlace(const Defaults& places, WidgetFamily family) {
    const std::optional<QVariantMap> place = places.dictionary(placeKey(family));
    if (!place) return std::nullopt;
    const QVariant x = place->value(QStringLiteral("x"));
    const QVariant y = place->value(QStringLiteral("y"));
    // Only the 64-bit type that mouseReleaseEvent() writes is accepted; a number stored as text,
    // for instance, counts as no place.
    if (x.typeId() != QMetaType::LongLong || y.typeId() != QMetaType::LongLong) return std::nullopt;
    // A place far off any screen (a damaged value) is not used.
    constexpr qint64 kFarthest = 1 << 20;
    const qint64 left = x.toLongLong();
    const qint64 top = y.toLongLong();
    // The bound of 1048576 also keeps both values well inside the range of int for the casts
    // below.
    if (std::abs(left) > kFarthest || std::abs(top) > kFarthest) return std::nullopt;
    return QPoint(static_cast<int>(left), static_cast<int>(top));
}

void DesktopCardWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode replaces the pixels with transparency. The usual SourceOver would blend nothing
    // over them and leave the old corners standing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    WidgetCard::paint(painter, QPointF(0, 0), entry_, appearance_);
}

void DesktopCardWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Keeps the grabbed spot under the pointer: a press at (510, 320) on a window at (500, 300)
    // stores (10, 20), so moving the pointer to (610, 320) puts the corner at (600, 300).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void DesktopCardWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!dragOffset_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - *dragOffset_);
    event->accept();
}

void DesktopCardWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragOffset_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragOffset_.reset();
    const QPoint corner = frameGeometry().topLeft();
    // The explicit qint64 matters: rememberedPlace() refuses coordinates of any other type.
    places_.setDictionary(placeKey(family_), {{QStringLiteral("x"), qint64{corner.x()}},
                                              {QStringLiteral("y"), qint64{corner.y()}}});
    event->accept();
}

void DesktopCardWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Without a compositor the transparent corners would show black: cut the window to the card.
    if (!WindowHints::compositorRunning()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), WidgetCard::kCornerRadius, WidgetCard::kCornerRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    Q_EMIT visibilityChanged();
}

void DesktopCardWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Q_EMIT visibilityChanged();
}

WidgetHost::WidgetHost(QList<WidgetFamily> families, Provider provider, Now now, QObject* parent)
    : QObject(parent),
      provider_(provider ? std::move(provider)
                         : Provider([](WidgetFamily family, Date moment) {
                               return BatteryProvider::entries(family, moment);
                           })),
      now_(now ? std::move(now) : Now(&Date::now)) {
    const Defaults places = Defaults::suite(QString::fromLatin1(kPlacesSuite));
    for (WidgetFamily family : families) {
        // Created without a parent, so the host owns the card and deletes it in its destructor.
        // cards_ and timelines_ grow together here, and the same index must keep meaning the same
        // card in both.
        auto* card = new DesktopCardWindow(family, places);
        connect(card, &DesktopCardWindow::visibilityChanged, this, &WidgetHost::schedule);
        cards_.append(card);
        timelines_.append(QList<BatteryEntry>{});
    }
    timer_.setSingleShot(true);
    // Qt's default coarse timer may be off by about 5 percent, which over five minutes would be
    // some 15 seconds.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &WidgetHost::advance);
}

WidgetHost::~WidgetHost() {
    qDeleteAll(cards_);
}

void WidgetHost::show() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    int top = available.top() + kScreenMargin;
    for (DesktopCardWindow* card : cards_) {
        const Defaults places = Defaults::suite(QString::fromLatin1(kPlacesSuite));
        if (!DesktopCardWindow::rememberedPlace(places, card->family()))
            card->move(available.right() - kScreenMargin - card->width(), top);
        // Advances for remembered cards too, so each card's default place depends only on its
        // position in the list. On a screen area of 1280 × 800 at (0, 0), a first medium card goes
        // to (891, 24) and the next card's top is 210.
        top += card->height() + kCardSpacing;
    }
    // Entries are set before the windows appear, so the first paint already has data. No card may
    // be visible yet, in which case the timer starts from the cards' show events.
    reload();
    for (DesktopCardWindow* card : cards_) card->show();
}

void WidgetHost::reload() {
    // One reading of the clock serves all cards, so their timelines start at the same moment.
    const Date now = now_();
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        timelines_[i] = provider_(cards_[i]->family(), now);
        // An empty timeline leaves the card with the entry it had.
        if (!timelines_[i].isEmpty()) cards_[i]->setEntry(timelines_[i].first());
    }
    schedule();
}

void WidgetHost::reload(const QString& kind) {
    if (kind == QLatin1String(kKind)) reload();
}

void WidgetHost::followWakes(std::unique_ptr<PowerEvents> events) {
    // Replacing the old object destroys it and its connection with it; passing null therefore ends
    // the following of wakes.
    events_ = std::move(events);
    if (!events_) return;
    connect(events_.get(), &PowerEvents::woke, this, [this] { reload(); });
    events_->startWakeSignals();
}

void WidgetHost::setAppearance(Appearance appearance) {
    for (DesktopCardWindow* card : cards_) card->setAppearance(appearance);
}

QList<WidgetConfiguration> WidgetHost::configurations() const {
    QList<WidgetConfiguration> placed;
    for (const DesktopCardWindow* card : cards_)
        if (card->isVisible()) placed.append({QString::fromLatin1(kKind), familyName(card->family())});
    return placed;
}

std::optional<Date> WidgetHost::nextChange() const {
    return timer_.isActive() ? nextChange_ : std::nullopt;
}

void WidgetHost::advance() {
    const Date now = now_();
    const QList<BatteryEntry>* timeline = nullptr;
    for (const QList<BatteryEntry>& candidate : timelines_)
        if (!candidate.isEmpty()) timeline = &candidate;
    // Once the last entry's date has come, the timeline is spent: a new one starts now.
    if (!timeline || now >= timeline->last().date) return reload();
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const qsizetype index = BatteryProvider::entryAt(timelines_[i], now);
        if (index >= 0) cards_[i]->setEntry(timelines_[i][index]);
    }
    schedule();
}

QString WidgetHost::familyName(WidgetFamily family) {
    return QString::fromLatin1(family == WidgetFamily::Medium ? WidgetCenterBus::kFamilyMedium
                                                              : WidgetCenterBus::kFamilySmall);
}

// Sets the timer anew from the current state. It must run after any change to the timelines or to
// which cards show, and it may be called repeatedly, since it first cancels what was pending.
void WidgetHost::schedule() {
    nextChange_.reset();
    timer_.stop();
    if (!anyCardShows()) return;
    const Date now = now_();
    for (const QList<BatteryEntry>& timeline : timelines_)
        for (const BatteryEntry& entry : timeline)
            if (entry.date > now && (!nextChange_ || entry.date < *nextChange_)) nextChange_ = entry.date;
    if (!nextChange_) {
        // Nothing ahead (an empty or spent timeline): ask for a new one at once.
        bool any = false;
        for (const QList<BatteryEntry>& timeline : timelines_) any = any || !timeline.isEmpty();
        // With no entries at all the timer stays stopped until a later reload() brings some.
        if (!any) return;
        nextChange_ = now;
    }
    // Rounded up so that the timer does not aim before the entry's date. A wait above one hour is
    // cut to one hour; advance() then finds the same entry and schedules the rest.
    const double milliseconds = std::ceil(nextChange_->secondsSince(now) * 1000);
    timer_.start(static_cast<int>(std::clamp(milliseconds, 0.0, 3600.0 * 1000)));
}

bool WidgetHost::anyCardShows() const {
    return std::any_of(cards_.begin(), cards_.end(), [](const DesktopCardWindow* card) { return card->isVisible(); });
}
