/*
 * Lays out and draws a row of two custom-painted buttons with an optional line of text beneath
 * them. The static layOut is the one source of geometry: the height calculation, the placing of
 * the buttons and the painting of the note all call it, so they agree for a given width. The
 * buttons are child widgets that paint themselves, while the note is painted directly by the area.
 * Showing or hiding the note therefore changes the area's height and needs both a new layout pass
 * and a repaint. The button and the menu's actions carry out no export here; their owner connects
 * to them through the accessors.
 */
#include "tabs/insights_export_area.h"

#include "platform/localization.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/render_flags.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QString kShareSymbol = QStringLiteral("square.and.arrow.up");
const QString kMenuSymbol = QStringLiteral("ellipsis.circle");
constexpr double kHairline = 1;

// The bordered button: its symbol and title centred on the bezel.
class ExportButton : public QAbstractButton {
public:
    explicit ExportButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName("insights-export-button");
        setText(InsightsExportArea::buttonTitle());
        setAccessibleName(text());
        // Keyboard tabbing can reach the button, but a click does not take the focus away from
        // another widget.
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint when the pointer enters or leaves; without it the hover fill chosen in
        // paintEvent could appear or vanish late.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance look = ViewAppearance::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : metrics_.disabledOpacity);
        // Pressed wins over hovered, and a disabled button keeps the plain fill even under the
        // pointer.
        const DynamicColor& fill = isDown() ? Palette::bezelPressed
                                   : (underMouse() && isEnabled()) ? Palette::bezelHover
                                                                   : Palette::bezelFill;
        // A stroke is centred on its path, so the path is inset by half the line's width. For a
        // button 100 wide the path runs from 0.5 to 99.5 and the border covers exactly 0 to 100
        // instead of being clipped at the edges.
        const QRectF box = QRectF(rect()).adjusted(kHairline / 2, kHairline / 2, -kHairline / 2, -kHairline / 2);
        QPainterPath bezel;
        bezel.addRoundedRect(box, metrics_.buttonCornerRadius, metrics_.buttonCornerRadius);
        painter.fillPath(bezel, fill.resolve(look));
        painter.setPen(QPen(Palette::bezelBorder.resolve(look), kHairline));
        painter.drawPath(bezel);

        const QFont font = metrics_.buttonFont();
        const QFontMetricsF fontMetrics(font);
        const QSizeF symbol = Symbols::size(kShareSymbol, metrics_.buttonSymbolPixelSize);
        // The symbol and the gap keep their full size and the title gives way. On a very narrow
        // button the room would be negative, so it is held at 0 before eliding.
        const double room = width() - symbol.width() - metrics_.buttonSymbolGap;
        const QString title = fontMetrics.elidedText(text(), Qt::ElideRight, std::max(0.0, room));
        // Measures the title after eliding, so that what is really drawn gets centred, not the
        // full text.
        const double labelWidth = symbol.width() + metrics_.buttonSymbolGap + fontMetrics.horizontalAdvance(title);
        const double left = (width() - labelWidth) / 2;
        const QColor ink = SystemColors::label.resolve(look);
        Symbols::draw(painter, kShareSymbol, QRectF(QPointF(left, (height() - symbol.height()) / 2), symbol), ink);
        painter.setFont(font);
        painter.setPen(ink);
        // drawText takes the baseline, not the top of the line. With a height of 28, a line height
        // of 16 and an ascent of 12, the line starts at 6 and its baseline is at 18.
        const double baseline = (height() - fontMetrics.height()) / 2 + fontMetrics.ascent();
        painter.drawText(QPointF(left + symbol.width() + metrics_.buttonSymbolGap, baseline), title);
    }

private:
    InsightsExportMetrics metrics_;
};

// The borderless "…" that opens the menu of the other exports. A live menu cannot be drawn into an
// image, so while the render modes draw, it is the plain symbol in the secondary colour.
class ExportMenuButton : public QAbstractButton {
public:
    explicit ExportMenuButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName("insights-export-menu");
        setAccessibleName(localized("More Exports"));
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance look = ViewAppearance::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool still = ::RenderFlags::renderingImage;
        // In a rendered image the symbol keeps full opacity even when the button is disabled.
        painter.setOpacity(isEnabled() || still ? 1.0 : metrics_.disabledOpacity);
        const DynamicColor& ink = still ? SystemColors::secondaryLabel : SystemColors::label;
        const QSizeF symbol = Symbols::size(kMenuSymbol, metrics_.menuSymbolPixelSize);
        Symbols::draw(painter, kMenuSymbol,
                      QRectF(QPointF((width() - symbol.width()) / 2, (height() - symbol.height()) / 2), symbol),
                      ink.resolve(look));
    }

private:
    InsightsExportMetrics metrics_;
};

}  // namespace

QFont InsightsExportMetrics::buttonFont() const {
    return interfaceFont(buttonPixelSize, QFont::Normal);
}

QFont InsightsExportMetrics::noteFont() const {
    return interfaceFont(notePixelSize, QFont::Normal);
}

// The area owns the buttons and the menu, and the menu owns its actions. The height is fixed but
// follows from the width, because the note may wrap to more lines when the area gets narrower.
InsightsExportArea::InsightsExportArea(QWidget* parent) : QWidget(parent) {
    setObjectName("insights-export");
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    button_ = new ExportButton(this);
    menuButton_ = new ExportMenuButton(this);
    menu_ = new QMenu(this);
    pdf_ = menu_->addAction(localized("Report Card (PDF)"));
    history_ = menu_->addAction(localized("History (CSV)"));
    timeline_ = menu_->addAction(localized("Battery timeline (CSV)"));
    everything_ = menu_->addAction(localized("Everything (JSON)"));
    connect(menuButton_, &QAbstractButton::clicked, this, [this] {
        // Opens the menu with its top-left corner at the button's bottom-left. The point is mapped
        // to global coordinates because popup expects them.
        menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
    });
    placeControls();
}

// The menu is a child of the area, not of its button, so disabling the button does not reach it
// and it is switched separately.
void InsightsExportArea::setControlsEnabled(bool enabled) {
    button_->setEnabled(enabled);
    menuButton_->setEnabled(enabled);
    menu_->setEnabled(enabled);
}

// The note is painted text rather than a widget, so it is also given as the accessible
// description. updateGeometry makes the parent layout ask for the new height, and update repaints.
// The buttons need no new placing, since their rectangles do not depend on the note.
void InsightsExportArea::setNoteShown(bool shown) {
    if (shown == noteShown_) return;
    noteShown_ = shown;
    setAccessibleDescription(shown ? noteText() : QString());
    updateGeometry();
    update();
}

// The menu keeps its fixed width and the button takes what remains, never less than 0. At a width
// of 368 the button gets 368 - 8 - 34 = 326 and the menu starts at 334. With the note shown, its
// text starts at 28 + 4 = 32 and the total height is the note's bottom edge; otherwise the height
// is 28 and the note's rectangle stays empty.
InsightsExportLayout InsightsExportArea::layOut(double width, bool noteShown, const InsightsExportMetrics& m) {
    InsightsExportLayout parts;
    const double buttonWidth = std::max(0.0, width - m.rowSpacing - m.menuWidth);
    parts.button = QRectF(0, 0, buttonWidth, m.controlHeight);
    parts.menu = QRectF(buttonWidth + m.rowSpacing, 0, m.menuWidth, m.controlHeight);
    parts.height = m.controlHeight;
    if (noteShown) {
        parts.note = QRectF(0, m.controlHeight + m.spacing, width, WrappedText::height(m.noteFont(), noteText(), width));
        parts.height = parts.note.bottom();
    }
    return parts;
}

QString InsightsExportArea::buttonTitle() {
    return localized("Export Battery Report Card");
}

QString InsightsExportArea::noteText() {
    return localized("Saved to Downloads — great for resale or a warranty claim.");
}

int InsightsExportArea::heightForWidth(int width) const {
    // Rounds up, since cutting off a fraction of a point could clip the note's last line.
    return static_cast<int>(std::ceil(layOut(width, noteShown_).height));
}

QSize InsightsExportArea::sizeHint() const {
    const int width = static_cast<int>(InsightsExportMetrics{}.nominalWidth);
    return {width, heightForWidth(width)};
}

void InsightsExportArea::paintEvent(QPaintEvent*) {
    if (!noteShown_) return;
    const InsightsExportMetrics metrics;
    const InsightsExportLayout parts = layOut(width(), noteShown_, metrics);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Palette::goodGreen.resolve(ViewAppearance::of(this)));
    WrappedText::draw(painter, metrics.noteFont(), parts.note.topLeft(), parts.note.width(), noteText());
}

void InsightsExportArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void InsightsExportArea::placeControls() {
    const InsightsExportLayout parts = layOut(width(), noteShown_);
    button_->setGeometry(parts.button.toRect());
    menuButton_->setGeometry(parts.menu.toRect());
}
