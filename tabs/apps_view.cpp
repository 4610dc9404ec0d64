/*
 * Builds and paints the tab that lists the open applications with their energy figures and quit
 * controls. AppsView owns the model and stacks a header, the list in a card and a footnote, with a
 * live energy card on top when asked for. The model's signals drive the rest: a new list replaces
 * the rows and the header texts, and a change in what is being quit dims rows and swaps buttons
 * for spinners. Sizing, painting and button placement share one layout function, so they agree.
 * The child widgets must go before the model they read.
 */
#include "tabs/apps_view.h"

#include "battery/battery_monitor.h"
#include "battery/rounding.h"
#include "platform/localization.h"
#include "platform/outside_file.h"
#include "power/significant_energy.h"
#include "tabs/quit_button_style.h"
#include "tabs/significant_energy_card.h"
#include "ui/card_background.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/render_flags.h"
#include "ui/spring_animation.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "ui/window_count.h"

#include <QFontMetricsF>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStoredVolts = 11.4;  // a laptop pack's nominal voltage
constexpr double kMilliampHoursPerAmpHour = 1000;
constexpr double kPrimaryFromWh = 2;
constexpr double kOrangeFromWh = 10;
// How long a row takes to fade between full opacity and its quitting opacity.
constexpr int kDimMs = 180;
constexpr int kLargestIconPixels = 128;  // an icon file's picture, enough for the row at any scale
constexpr double kListResponse = 0.3;
constexpr double kListDamping = 0.85;
// The small spinner: spokes turning a step at a time.
constexpr int kSpinnerSpokes = 8;
// Eight steps of 100 ms make one full turn in 0.8 s.
constexpr int kSpinnerStepMs = 100;
constexpr double kSpinnerInnerRadius = 3.2;
constexpr double kSpinnerOuterRadius = 6.8;
constexpr double kSpinnerSpokeWidth = 1.6;
// The share of the colour's own alpha that the oldest spoke keeps.
constexpr double kSpinnerFaintest = 0.25;
const QString kPlaceholderSymbol = QStringLiteral("app.dashed");

// Rounded up to a whole pixel. The size hints, the layout and the painting all take line heights
// from here, so text gets the room that was reserved for it.
double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

// Centres the font's ascent plus descent in the box and gives the y of the baseline. For a box at
// 10 that is 20 tall and a font 16 high with an ascent of 12, that is 10 + 2 + 12 = 24.
double baselineIn(const QFont& font, const QRectF& box) {
    const QFontMetricsF metrics(font);
    return box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
}

// Draws one line, centred vertically and cut with an ellipsis at the right when it is wider than
// the box. The painter keeps the font and pen set here.
void drawLine(QPainter& painter, const QFont& font, const QRectF& box, const QString& text, const QColor& color) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(box.left(), baselineIn(font, box)),
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

// Lines of `text` broken to fit `width`.
QList<QTextLine> wrappedLines(QTextLayout& layout, double width) {
    // The lines are handles into `layout`, so they can be used only while it lives.
    QList<QTextLine> lines;
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes first: setting it breaks the text and settles the line's height, which
        // is then added to y to place the next line.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.append(line);
    }
    layout.endLayout();
    return lines;
}

// The count of open applications over the summary line.
class AppsHeader : public QWidget {
public:
    explicit AppsHeader(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName("apps-header");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The height depends on the fonts and not on the texts, so a repaint is enough and the layout
    // need not be asked again.
    void setTexts(const QString& title, const QString& subtitle) {
        title_ = title;
        subtitle_ = subtitle;
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        update();
    }

    // The width of 0 leaves the width to the layout; a text that does not fit is elided when
    // drawn.
    QSize sizeHint() const override {
        const double height = lineHeight(metrics_.titleFont()) + metrics_.titleToSubtitle +
                              lineHeight(metrics_.subtitleFont());
        return {0, static_cast<int>(std::ceil(height))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance look = ViewAppearance::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double titleHeight = lineHeight(metrics_.titleFont());
        drawLine(painter, metrics_.titleFont(), QRectF(0, 0, width(), titleHeight), title_,
                 SystemColors::label.resolve(look));
        drawLine(painter, metrics_.subtitleFont(),
                 QRectF(0, titleHeight + metrics_.titleToSubtitle, width(), lineHeight(metrics_.subtitleFont())),
                 subtitle_, SystemColors::secondaryLabel.resolve(look));
    }

private:
    AppsViewMetrics metrics_;
    QString title_;
    QString subtitle_;
};

// The footnote under the list, wrapped to the width.
class AppsFootnote : public QWidget {
public:
    explicit AppsFootnote(const QString& text, QWidget* parent = nullptr) : QWidget(parent), text_(text) {
        setObjectName("apps-footnote");
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(text);
    }

    bool hasHeightForWidth() const override { return true; }
    // Breaks the text with the same function and font as the painting, so the height given to the
    // layout matches the lines drawn at that width.
    int heightForWidth(int width) const override {
        QTextLayout layout(text_, metrics_.footnoteFont());
        double height = 0;
        for (const QTextLine& line : wrappedLines(layout, width)) height += line.height();
        return static_cast<int>(std::ceil(height));
    }
    // No width is known here, so the height is measured at thirty times the column spacing. A
    // layout that honours height for width then asks for the height at the real width.
    QSize sizeHint() const override { return {0, heightForWidth(static_cast<int>(AppsViewMetrics{}.spacing) * 30)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(SystemColors::tertiaryLabel.resolve(ViewAppearance::of(this)));
        QTextLayout layout(text_, metrics_.footnoteFont());
        // The returned lines are not needed, but the call is: it breaks and positions the lines
        // inside `layout`, which draw() then paints.
        wrappedLines(layout, width());
        layout.draw(&painter, QPointF(0, 0));
    }

private:
    AppsViewMetrics metrics_;
    QString text_;
};

}  // namespace

// The open applications, one row group each, with their quit controls.
class AppsList : public QWidget {
public:
    // The model is kept by reference and must outlive the list. Later lists may animate, while the
    // one taken here at construction does not.
    AppsList(OpenAppsModel& model, bool popoverOpen, QWidget* parent = nullptr)
        : QWidget(parent), model_(model), popoverOpen_(popoverOpen) {
        setObjectName("apps-list");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        spinner_.setInterval(kSpinnerStepMs);
        connect(&spinner_, &QTimer::timeout, this, [this] {
            // Counts 0 to 7 and wraps to 0, which paintSpinner relies on when it works out the age
            // of a spoke.
            spinnerStep_ = (spinnerStep_ + 1) % kSpinnerSpokes;
            update();
        });
        connect(&model_, &OpenAppsModel::appsChanged, this, [this] { takeList(true); });
        connect(&model_, &OpenAppsModel::quittingChanged, this, &AppsList::takeQuitting);
        takeList(false);
    }

    void setPopoverOpen(bool open) {
        popoverOpen_ = open;
        // Rows return to normal at once when the panel closes.
        if (!open) finishAnimations();
        updateSpinner();
        update();
    }

    // The width affects only horizontal positions in the layout, so the height is right even
    // before the widget has been given its final width.
    QSize sizeHint() const override { return {0, static_cast<int>(std::ceil(layout(width()).height))}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance look = ViewAppearance::of(this);
        const AppsListLayout parts = layout(width());
        // From here on a change to the list may animate, since there is now something on screen to
        // change from.
        painted_ = true;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (qsizetype index = 0; index < rows_.size() && index < parts.rows.size(); ++index) {
            painter.setOpacity(rowOpacity(rows_[index].pid));
            paintRow(painter, rows_[index], parts.rows[index], look);
        }
        // Leaving rows are drawn over the current ones at their old places, fading as they shift.
        // At a progress of 0.25 a picture has opacity 0.75 and has moved a quarter of the leave
        // distance.
        const double leaving = 1 - listProgress_;
        for (const Leaving& row : leaving_) {
            painter.setOpacity(leaving);
            painter.drawPixmap(row.at - QPointF(listProgress_ * metrics_.leaveDistance, 0), row.picture);
        }
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The painted parts are laid out anew at each paint, but the quit buttons are child
        // widgets placed by hand and have to be moved when the width changes.
        placeButtons();
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        updateSpinner();
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        // Changes that arrive before the list is painted again are then taken without animation.
        painted_ = false;
        updateSpinner();
    }

private:
    // A row that is no longer in rows_: its picture, and the top-left corner it had in the list's
    // coordinates.
    struct Leaving {
        QPixmap picture;
        QPointF at;
    };

    // Changes animate only on a list already seen: the first fill as the tab appears does not.
    bool animates() const { return popoverOpen_ && isVisible() && painted_ && !::RenderFlags::assetRenderMode; }

    // Whether the row has a second line. This must match the cases in paintRow that draw one, or
    // the text would land in an empty box or leave a gap.
    bool hasDetail(const OpenApp& app) const {
        return model_.quitting().contains(app.pid) || app.launchDate.has_value();
    }

    // Measures the energy text exactly as it will be drawn, including the dash of an app with no
    // figure, so the column beside the name is as wide as it needs to be.
    AppsListLayout layout(double width) const {
        QList<bool> details;
        QList<double> energyWidths;
        const QFont energyFont = metrics_.energyFont();
        for (const OpenApp& app : rows_) {
            details.append(hasDetail(app));
            energyWidths.append(TabularText::width(energyFont, AppsView::energyFigure(app.energyWh)));
        }
        return AppsView::layOutList(width, details, energyWidths, metrics_);
    }

    // The two fades multiply, so a row can fade in while dimmed. At 0.5 of its entry and a dim of
    // 0.6 it is drawn at 0.3. A pid missing from either map counts as fully opaque.
    double rowOpacity(qint32 pid) const { return dim_.value(pid, 1.0) * entering_.value(pid, 1.0); }

    // The model published its list: take it, fading rows in and out when the list changed.
    void takeList(bool mayAnimate) {
        const QList<OpenApp> next = model_.apps();
        // This has to run before rows_ is replaced: it lays out and pictures the old rows, which
        // are gone afterwards.
        if (mayAnimate && animates() && next != rows_) startListChange(next);
        rows_ = next;
        QStringList figures;
        for (const OpenApp& app : rows_) figures.append(app.name + " " + AppsView::energyFigure(app.energyWh));
        setAccessibleName(AppsView::title(rows_.size()));
        setAccessibleDescription(figures.join(", "));
        // Built anew from the model, so pids no longer listed drop out and a row that is already
        // being quit appears dimmed.
        QHash<qint32, double> dim;
        for (const OpenApp& app : rows_) dim.insert(app.pid, dimTarget(app.pid));
        dim_ = dim;
        // Walks rows_ and so must follow its replacement.
        rebuildButtons();
        updateSpinner();
        // The number of rows and their second lines set the height, so the parent layout has to
        // ask for the size again.
        updateGeometry();
        update();
    }

    // Compares the lists by pid. Going from 1, 2, 3 to 2, 3, 4 pictures row 1 as leaving and
    // starts row 4 at opacity 0, while 2 and 3 go straight to their new places.
    void startListChange(const QList<OpenApp>& next) {
        // Ends an earlier change first, so that its pictures and half-faded rows do not mix with
        // the new ones and the progress starts from 0.
        finishAnimations();
        QSet<qint32> nextPids;
        for (const OpenApp& app : next) nextPids.insert(app.pid);
        QSet<qint32> previousPids;
        const AppsListLayout parts = layout(width());
        for (qsizetype index = 0; index < rows_.size() && index < parts.rows.size(); ++index) {
            previousPids.insert(rows_[index].pid);
            if (!nextPids.contains(rows_[index].pid)) leaving_.append(snapshot(rows_[index], parts.rows[index]));
        }
        for (const OpenApp& app : next) {
            if (!previousPids.contains(app.pid)) entering_.insert(app.pid, 0.0);
        }
        // New figures or a new order alone bring no pid in or out, and the list then changes
        // without animation.
        if (leaving_.isEmpty() && entering_.isEmpty()) return;
        listChange_ = new SpringAnimation(kListResponse, kListDamping, this);
        listChange_->setStartValue(0.0);
        listChange_->setEndValue(1.0);
        connect(listChange_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            // A spring can run past its end value; the clamp keeps the opacities within 0 to 1 and
            // the shift within the leave distance.
            listProgress_ = std::clamp(value.toDouble(), 0.0, 1.0);
            for (auto it = entering_.begin(); it != entering_.end(); ++it) it.value() = listProgress_;
            update();
        });
        // Reaching the end runs the same cleanup as an early stop: the pictures are dropped and
        // the progress returns to 0.
        connect(listChange_, &QAbstractAnimation::finished, this, [this] { finishAnimations(); });
        listChange_->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // A picture of a leaving row, drawn while it fades out.
    Leaving snapshot(const OpenApp& app, const AppsRowLayout& row) {
        // The picture is made in device pixels to stay sharp. At a scale of 2 a row of 300 by 40
        // gets 600 by 80 pixels, and the ratio set on the pixmap makes it draw at 300 by 40 again.
        const double scale = devicePixelRatioF();
        QPixmap picture((row.row.size() * scale).toSize());
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // paintRow works in the list's coordinates; the shift brings the row's corner to the
        // picture's origin.
        painter.translate(-row.row.topLeft());
        AppsRowLayout withoutDivider = row;
        // An empty rectangle makes paintRow skip the divider, which lies below the row's own box.
        withoutDivider.divider = QRectF();
        paintRow(painter, app, withoutDivider, ViewAppearance::of(this));
        return {picture, row.row.topLeft()};
    }

    // Ends all fades at once. Stopping an animation leaves its last value in place, so the dim
    // values are then set to their targets from the model. Clearing entering_ shows new rows in
    // full, as a missing pid counts as 1.
    void finishAnimations() {
        if (listChange_) listChange_->stop();
        for (const QPointer<QVariantAnimation>& animation : std::as_const(dimming_)) {
            // A finished animation has deleted itself, which leaves a null pointer in the list
            // until it is pruned.
            if (animation) animation->stop();
        }
        dimming_.clear();
        leaving_.clear();
        entering_.clear();
        listProgress_ = 0;
        for (auto it = dim_.begin(); it != dim_.end(); ++it) it.value() = dimTarget(it.key());
        update();
    }

    double dimTarget(qint32 pid) const { return model_.quitting().contains(pid) ? metrics_.quittingOpacity : 1.0; }

    // Brings each row's opacity in line with whether the model is quitting it. A fade starts from
    // the opacity the row has now, so a change of course midway does not jump.
    void takeQuitting() {
        for (const OpenApp& app : rows_) {
            const double target = dimTarget(app.pid);
            const double current = dim_.value(app.pid, 1.0);
            if (current == target) continue;
            if (!animates()) {
                dim_[app.pid] = target;
                continue;
            }
            auto* animation = new QVariantAnimation(this);
            animation->setDuration(kDimMs);
            animation->setEasingCurve(QEasingCurve::InOutQuad);
            animation->setStartValue(current);
            animation->setEndValue(target);
            // Captured by value, since rows_ may be replaced while the animation is still running.
            const qint32 pid = app.pid;
            connect(animation, &QVariantAnimation::valueChanged, this, [this, pid](const QVariant& value) {
                dim_[pid] = value.toDouble();
                update();
            });
            // Drops the entries of animations that have deleted themselves, so the list does not
            // grow with each quit.
            dimming_.removeAll(nullptr);
            dimming_.append(animation);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
        rebuildButtons();
        updateSpinner();
        // A row without a launch date gains its second line when it is being quit, which can
        // change the list's height.
        updateGeometry();
        update();
    }

    // The quit buttons of the rows that offer one and are not being quit.
    void rebuildButtons() {
        // Each button still wanted is moved from buttons_ to this map, so whatever remains in
        // buttons_ afterwards has no row to serve. Reusing a button keeps its state, such as focus
        // or a press under way.
        QHash<qint32, QuitButton*> kept;
        for (const OpenApp& app : rows_) {
            if (!AppsView::offersQuit(app) || model_.quitting().contains(app.pid)) continue;
            QuitButton* button = buttons_.take(app.pid);
            if (button == nullptr) {
                button = new QuitButton(app.name, this);
                const qint32 pid = app.pid;
                connect(button, &QAbstractButton::clicked, this, [this, pid] { quit(pid); });
                // A child added to a parent that is already visible stays hidden until it is
                // shown.
                button->show();
            }
            kept.insert(app.pid, button);
        }
        // A button may be the one whose click got here: it goes once the click is over.
        for (QuitButton* gone : std::as_const(buttons_)) {
            gone->hide();
            gone->deleteLater();
        }
        buttons_ = kept;
        placeButtons();
    }

    void placeButtons() {
        const AppsListLayout parts = layout(width());
        for (qsizetype index = 0; index < rows_.size() && index < parts.rows.size(); ++index) {
            if (QuitButton* button = buttons_.value(rows_[index].pid)) button->setGeometry(parts.rows[index].quit.toRect());
        }
    }

    // Looks the app up by pid at the time of the click, because the list may have been replaced
    // since the button was made. If the pid is no longer listed, nothing happens.
    void quit(qint32 pid) {
        for (const OpenApp& app : rows_) {
            if (app.pid == pid) {
                model_.quit(app);
                return;
            }
        }
    }

    // Works out from the current state whether the spinner should turn, so it can be called
    // freely. It must be called after a change to the rows, the quitting set, the panel or the
    // visibility.
    void updateSpinner() {
        bool anyQuitting = false;
        for (const OpenApp& app : rows_) anyQuitting = anyQuitting || model_.quitting().contains(app.pid);
        const bool spins = anyQuitting && popoverOpen_ && isVisible() && !::RenderFlags::assetRenderMode;
        // Starting an active timer would begin its interval again and delay the next step.
        if (spins && !spinner_.isActive()) spinner_.start();
        if (!spins) spinner_.stop();
    }

    // Null icons are cached too, so a name that yields nothing is not looked up again at each
    // paint. An icon keeps its first result for the life of the list.
    QIcon icon(const QString& name) {
        auto cached = icons_.constFind(name);
        if (cached != icons_.cend()) return *cached;
        // A path comes from a desktop entry another program may have named: read as an outside file.
        const QIcon found = name.startsWith('/') ? QIcon(QPixmap::fromImage(OutsideFile::image(name, kLargestIconPixels)))
                                                 : QIcon::fromTheme(name);
        icons_.insert(name, found);
        return found;
    }

    // Serves both the live list and the pictures of leaving rows. It draws at the painter's
    // current opacity and leaves that opacity as it found it.
    void paintRow(QPainter& painter, const OpenApp& app, const AppsRowLayout& row, Appearance look) {
        const bool quitting = model_.quitting().contains(app.pid);
        const QIcon picture = app.iconName.isEmpty() ? QIcon() : icon(app.iconName);
        if (!picture.isNull()) {
            // The pixmap is requested for the device's pixel ratio, and the null source rectangle
            // stands for the whole of it.
            painter.drawPixmap(row.icon, picture.pixmap(row.icon.size().toSize(), painter.device()->devicePixelRatioF()),
                               QRectF());
        } else {
            const QSizeF size = Symbols::size(kPlaceholderSymbol, metrics_.placeholderPixelSize);
            Symbols::draw(painter, kPlaceholderSymbol,
                          QRectF(row.icon.center() - QPointF(size.width(), size.height()) / 2, size),
                          SystemColors::secondaryLabel.resolve(look));
        }
        // Application names come from outside and are drawn as they are.
        drawLine(painter, metrics_.nameFont(), row.name, app.name, SystemColors::label.resolve(look));
        // Being quit takes the place of the open time in the second line.
        if (quitting) {
            drawLine(painter, metrics_.detailFont(), row.detail, localized("quitting…"),
                     Palette::warnAmber.resolve(look));
        } else if (app.launchDate) {
            // Worked out at each paint, so the text is as recent as the last repaint.
            const QString duration = OpenAppsModel::openDurationText(*app.launchDate, Date::now());
            drawLine(painter, metrics_.detailFont(), row.detail, localized("open %@", {duration}),
                     SystemColors::secondaryLabel.resolve(look));
        }
        painter.setPen(AppsView::energyColor(app.energyWh).resolve(look));
        TabularText::draw(painter, metrics_.energyFont(), QPointF(row.energy.left(), baselineIn(metrics_.energyFont(), row.energy)),
                          AppsView::energyFigure(app.energyWh));
        // Uses the box the quit button would have, which is free because rebuildButtons gives no
        // button to a row being quit.
        if (quitting && popoverOpen_) paintSpinner(painter, row.quit, look);
        if (!row.divider.isEmpty()) {
            // The divider's opacity is multiplied with the row's, so it fades along with the row,
            // and the row's own value is then put back.
            const double opacity = painter.opacity();
            painter.setOpacity(opacity * metrics_.dividerOpacity);
            painter.fillRect(row.divider, SystemColors::separator.resolve(look));
            painter.setOpacity(opacity);
        }
    }

    void paintSpinner(QPainter& painter, const QRectF& box, Appearance look) const {
        const QPointF centre = QRectF(box.center() - QPointF(metrics_.spinnerSize, metrics_.spinnerSize) / 2,
                                      QSizeF(metrics_.spinnerSize, metrics_.spinnerSize))
                                   .center();
        QColor color = SystemColors::secondaryLabel.resolve(look);
        const double alpha = color.alphaF();
        for (int spoke = 0; spoke < kSpinnerSpokes; ++spoke) {
            // The newest spoke is the darkest; the others fade behind it.
            const int age = (spinnerStep_ - spoke + kSpinnerSpokes) % kSpinnerSpokes;
            // With spinnerStep_ at 2, spoke 2 has age 0 and full strength, while spoke 3 has age 7
            // and gets 1 - 0.75 × 7 / 7 = 0.25.
            const double strength = 1.0 - (1.0 - kSpinnerFaintest) * age / (kSpinnerSpokes - 1);
            color.setAlphaF(static_cast<float>(alpha * strength));
            // The quarter turn taken off puts spoke 0 at the top. As y grows downwards, higher
            // spokes follow clockwise.
            const double angle = 2 * M_PI * spoke / kSpinnerSpokes - M_PI / 2;
            const QPointF direction(std::cos(angle), std::sin(angle));
            painter.setPen(QPen(color, kSpinnerSpokeWidth, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(centre + direction * kSpinnerInnerRadius, centre + direction * kSpinnerOuterRadius);
        }
    }

    OpenAppsModel& model_;
    bool popoverOpen_;
    bool painted_ = false;  // since it was last shown
    AppsViewMetrics metrics_;
    QList<OpenApp> rows_;
    // Keyed by pid and holding just the rows that offer a quit and are not being quit. The buttons
    // are children of the list.
    QHash<qint32, QuitButton*> buttons_;
    QHash<QString, QIcon> icons_;
    QTimer spinner_;
    int spinnerStep_ = 0;
    QHash<qint32, double> dim_;       // each row's opacity while (or after) it is quit
    QList<QPointer<QVariantAnimation>> dimming_;
    QHash<qint32, double> entering_;  // the opacity of rows fading in
    QList<Leaving> leaving_;
    // 0 at rest; runs from 0 to 1 during a list change.
    double listProgress_ = 0;
    // The animation deletes itself when it stops, and this pointer then turns null.
    QPointer<SpringAnimation> listChange_;
};

QFont AppsViewMetrics::titleFont() const {
    return interfaceFont(titlePixelSize, QFont::Bold);
}
QFont AppsViewMetrics::subtitleFont() const {
    return interfaceFont(subtitlePixelSize, QFont::Normal);
}
QFont AppsViewMetrics::nameFont() const {
    return interfaceFont(namePixelSize, QFont::Normal);
}
QFont AppsViewMetrics::detailFont() const {
    return interfaceFont(detailPixelSize, QFont::Normal);
}
QFont AppsViewMetrics::energyFont() const {
    return interfaceFont(energyPixelSize, QFont::Normal);
}
QFont AppsViewMetrics::footnoteFont() const {
    return interfaceFont(footnotePixelSize, QFont::Normal);
}

// Uses the model it is given, or else makes its own and connects it to the battery monitor. The
// model has to exist before the list and the footnote, which both read it here.
AppsView::AppsView(const Environment& environment, std::unique_ptr<OpenAppsModel> model, bool popoverOpen,
                   bool showsLiveEnergy, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), monitor_(environment.monitor), popoverOpen_(popoverOpen) {
    setObjectName("apps-view");
    if (!model_) {
        model_ = std::make_unique<OpenAppsModel>();
        model_->setBatteryMonitor(environment.monitor);
        // The program shows as a regular application only while one of its windows is open.
        model_->setSelfIsRegular([] { return WindowCount::openWindowCount() > 0; });
    }
    const AppsViewMetrics metrics;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(metrics.spacing));
    if (showsLiveEnergy && environment.energy) column->addWidget(new SignificantEnergyCard(*environment.energy, this));
    header_ = new AppsHeader(this);
    column->addWidget(header_);
    list_ = new AppsList(*model_, popoverOpen_);
    column->addWidget(new CardBackground(list_, metrics.listCornerRadius, this));
    // The wording is chosen once, from what the model reports at this point, and is not updated
    // later.
    column->addWidget(new AppsFootnote(footnote(model_->energyIsEstimated()), this));

    connect(model_.get(), &OpenAppsModel::appsChanged, this, &AppsView::updateHeader);
    // The subtitle includes the battery's stored energy, so a new snapshot can change it even when
    // the list of apps stays the same.
    if (monitor_) connect(monitor_, &BatteryMonitor::snapshotChanged, this, &AppsView::updateHeader);
    // The signals report only later changes, so the first texts are set here.
    updateHeader();
}

AppsView::~AppsView() {
    // The list reads the model until it is gone (as late as its hide on destruction): the parts go
    // first, the model after them.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void AppsView::setPopoverOpen(bool open) {
    if (open == popoverOpen_) return;
    popoverOpen_ = open;
    list_->setPopoverOpen(open);
    // Opening while the view is hidden does not start the model; showEvent does that once the view
    // appears. Closing stops it whether the view is visible or not.
    if (isVisible() || !open) syncSampling();
}

void AppsView::syncSampling() {
    if (popoverOpen_) {
        model_->start();
    } else {
        model_->stop();
    }
}

void AppsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncSampling();
}

void AppsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stops the model even if the panel is still open, as when another tab is chosen.
    model_->stop();
}

void AppsView::updateHeader() {
    // The cast holds because the constructor makes header_ an AppsHeader.
    static_cast<AppsHeader*>(header_)->setTexts(title(model_->apps().size()), headerSubtitle());
}

std::optional<qint64> AppsView::storedEnergyWh() const {
    return storedEnergyWh(monitor_ ? monitor_->snapshot() : std::nullopt);
}

QString AppsView::headerSubtitle() const {
    return headerSubtitle(model_->longOpenCount(), storedEnergyWh());
}

// Turns the design capacity into whole watt-hours: 5000 mAh is 5 Ah, and 5 × 11.4 V gives 57 Wh.
// With no snapshot or a capacity of 0 or less there is no figure, and the subtitle leaves that
// part out.
std::optional<qint64> AppsView::storedEnergyWh(const std::optional<BatterySnapshot>& snapshot) {
    if (!snapshot || snapshot->designCapacitymAh <= 0) return std::nullopt;
    return roundHalfAwayFromZero(static_cast<double>(snapshot->designCapacitymAh) / kMilliampHoursPerAmpHour *
                                 kStoredVolts);
}

// Joins the parts that apply. A count of 2 and 57 Wh give "2 open for over a week · your battery
// stores ≈57 Wh" in English; a count of 0 is left out, and with neither part the general sentence
// is used.
QString AppsView::headerSubtitle(qint64 longOpenCount, std::optional<qint64> storedWh) {
    QStringList parts;
    if (longOpenCount > 0) parts.append(localized("%lld open for over a week", {static_cast<long long>(longOpenCount)}));
    if (storedWh) parts.append(localized("your battery stores ≈%lld Wh", {static_cast<long long>(*storedWh)}));
    if (parts.isEmpty()) return localized("Everything currently open on your desktop.");
    return parts.join(QString::fromUtf8(" · "));
}

// One app has its own text; zero takes the plural form, "0 apps open".
QString AppsView::title(qsizetype appCount) {
    if (appCount == 1) return localized("1 app open");
    return localized("%lld apps open", {static_cast<long long>(appCount)});
}

QString AppsView::footnote(bool energyIsEstimated) {
    if (energyIsEstimated) {
        return localized(
            "Energy estimated from processor time since Brightwell first saw each app. Idle apps usually cost very "
            "little — a hungry two or three are almost always the story. Quitting asks politely, as the app’s own "
            "Quit does: unsaved work stays safe.");
    }
    return localized(
        "Energy since each app launched, from the system’s own per-process counter. Idle apps usually cost "
        "very little — a hungry two or three are almost always the story. Quitting asks politely, as the "
        "app’s own Quit does: unsaved work stays safe.");
}

// A dash marks an unknown figure and keeps it apart from a measured zero.
QString AppsView::energyFigure(std::optional<double> wattHours) {
    return wattHours ? OpenAppsModel::energyText(*wattHours) : QString::fromUtf8("—");
}

// The lower bounds belong to the stronger colour: 1.9 Wh is secondary, 2 Wh is the label colour
// and 10 Wh is orange. An unknown figure is treated like a small one.
DynamicColor AppsView::energyColor(std::optional<double> wattHours) {
    if (!wattHours || *wattHours < kPrimaryFromWh) return SystemColors::secondaryLabel;
    if (*wattHours < kOrangeFromWh) return SystemColors::label;
    return SystemColors::orange;
}

// This decides which rows get a button; quit() does not check it again.
bool AppsView::offersQuit(const OpenApp& app) {
    return !app.isSelf && !app.isFinder;
}

// Places the rows from their measurements alone, with no widget state. The length of `hasDetail`
// sets the number of rows. In each row the icon is placed from the left and the quit column and
// energy from the right, and the name takes what remains between them.
AppsListLayout AppsView::layOutList(double width, const QList<bool>& hasDetail, const QList<double>& energyWidths,
                                    const AppsViewMetrics& m) {
    AppsListLayout list;
    const double nameLine = lineHeight(m.nameFont());
    const double detailLine = lineHeight(m.detailFont());
    const double energyLine = lineHeight(m.energyFont());
    double y = m.listPadding;
    for (qsizetype index = 0; index < hasDetail.size(); ++index) {
        const bool detail = hasDetail[index];
        const double block = nameLine + (detail ? m.nameToDetail + detailLine : 0);
        // The taller of icon and text sets the row's height. With an icon of 30, a text block of
        // 18 + 2 + 14 = 34 and a padding of 6, the row is 34 + 12 = 46 high.
        const double content = std::max(m.iconSize, block);
        const double height = content + 2 * m.rowVerticalPadding;
        const double middle = y + height / 2;
        AppsRowLayout row;
        row.row = QRectF(0, y, width, height);
        const double left = m.rowHorizontalPadding;
        const double right = width - m.rowHorizontalPadding;
        row.icon = QRectF(left, middle - m.iconSize / 2, m.iconSize, m.iconSize);
        // As tall as the spinner, so the button and the spinner that replaces it share one place.
        row.quit = QRectF(right - m.quitColumnWidth, middle - m.spinnerSize / 2, m.quitColumnWidth, m.spinnerSize);
        // Gives 0 when the list of widths is shorter than the list of rows.
        const double energyWidth = energyWidths.value(index);
        // The right edge is fixed beside the quit column, so figures of different widths line up
        // on the right.
        row.energy = QRectF(row.quit.left() - m.rowSpacing - energyWidth, middle - energyLine / 2, energyWidth, energyLine);
        const double nameLeft = row.icon.right() + m.rowSpacing;
        // In a very narrow list the sum would be negative; 0 keeps the rectangle valid.
        const double nameWidth = std::max(0.0, row.energy.left() - m.leastSpacer - nameLeft);
        const double blockTop = middle - block / 2;
        row.name = QRectF(nameLeft, blockTop, nameWidth, nameLine);
        // Without a second line this stays an empty rectangle, and the name alone is centred in
        // the row.
        if (detail) row.detail = QRectF(nameLeft, row.name.bottom() + m.nameToDetail, nameWidth, detailLine);
        y += height;
        // Dividers go between rows and not after the last. Their thickness is added to y, so the
        // next row starts below the line instead of under it.
        if (index + 1 < hasDetail.size()) {
            row.divider = QRectF(m.dividerIndent, y, std::max(0.0, width - m.dividerIndent), m.dividerThickness);
            y += m.dividerThickness;
        }
        list.rows.append(row);
    }
    // With no rows, the height is just the padding above and below.
    list.height = y + m.listPadding;
    return list;
}
