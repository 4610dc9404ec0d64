/*
 * Builds and paints the pieces of a settings pane. Texts, symbols and dividers keep their colour
 * unresolved, or name it while painting, and resolve it against the view's appearance on each
 * paint, so a change of appearance needs only a repaint. Containers nest through Qt layouts: a
 * pane stacks widgets, a section puts its rows in a card under a title, and the row helpers return
 * widgets ready to be added to either. Measuring and painting a text must agree, so both take
 * their font from `SettingsText::font`.
 */
#include "windows/settings_blocks.h"

#include "ui/card_background.h"
#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

using namespace SettingsMetrics;

namespace {

constexpr int kSmallButtonHeight = 22;
constexpr double kSmallButtonFont = 11;
constexpr double kDetailSpacing = 1;

}  // namespace

// --- SettingsText ---

SettingsText::SettingsText(const QString& text, double pixelSize, QFont::Weight weight, const DynamicColor& color,
                           QWidget* parent)
    : QWidget(parent), text_(text), pixelSize_(pixelSize), weight_(weight), color_(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // `sizePolicy()` returns a copy, so the flag takes effect only once the changed policy is set
    // again.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The text is painted, not held by a label, so assistive tools learn it from the accessible
    // name; `setText` keeps the two in step.
    setAccessibleName(text);
}

void SettingsText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    // A new text may need a different size, so the layout is asked again; the repaint is requested
    // separately because the size may turn out the same.
    updateGeometry();
    update();
}

void SettingsText::setColor(const DynamicColor& color) {
    color_ = color;
    update();
}

void SettingsText::setSingleLine(bool on) {
    singleLine_ = on;
    QSizePolicy policy = sizePolicy();
    // Must stay the opposite of `singleLine_`, which `hasHeightForWidth` answers from.
    policy.setHeightForWidth(!on);
    setSizePolicy(policy);
    updateGeometry();
}

void SettingsText::setTracking(double points) {
    tracking_ = points;
    // Letter spacing changes the measured width, so the layout has to ask for the size again.
    updateGeometry();
}

void SettingsText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

// Hides `QWidget::font`: the font is made afresh from the stored size, weight and tracking, so
// calling `setFont` on this widget does not change what is measured or drawn.
QFont SettingsText::font() const {
    QFont font = interfaceFont(pixelSize_, weight_);
    if (tracking_ != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking_);
    return font;
}

int SettingsText::heightForWidth(int width) const {
    if (singleLine_) return sizeHint().height();
    const QFontMetricsF metrics(font());
    // The box is far taller than a text here needs, so only the width limits the wrapping. A width
    // of 0 or less is measured as 1, and an empty text still gets the height of one line.
    const QRectF box = metrics.boundingRect(QRectF(0, 0, std::max(width, 1), 10000), Qt::TextWordWrap, text_);
    return static_cast<int>(std::ceil(std::max(box.height(), metrics.height())));
}

QSize SettingsText::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double width = tabular_ ? TabularText::width(font(), text_) : metrics.horizontalAdvance(text_);
    // Rounded up with one point to spare, so the text fits its own hint: a width of 40.3 gives 42.
    return {static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(metrics.height()))};
}

QSize SettingsText::minimumSizeHint() const {
    if (singleLine_) return sizeHint();
    // A wrapping text may be squeezed to any width and grow taller instead; a single line insists
    // on its full width above.
    return {0, static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

void SettingsText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_.resolve(ViewAppearance::of(this)));
    const QFont f = font();
    painter.setFont(f);
    if (tabular_) {
        const double width = TabularText::width(f, text_);
        // Tabular text is drawn as one line that never wraps, and only right alignment moves it: a
        // text 40 wide in a widget 100 wide starts at 60. The y is the baseline, one ascent below
        // the top.
        const double x = alignment_.testFlag(Qt::AlignRight) ? this->width() - width : 0;
        TabularText::draw(painter, f, QPointF(x, QFontMetricsF(f).ascent()), text_);
        return;
    }
    const int flags = static_cast<int>(alignment_) | Qt::AlignTop | (singleLine_ ? 0 : Qt::TextWordWrap);
    painter.drawText(rect(), flags, text_);
}

// --- SettingsSymbol ---

SettingsSymbol::SettingsSymbol(const QString& name, double pointSize, const DynamicColor& color,
                               double columnWidth, QWidget* parent)
    : QWidget(parent), name_(name), pointSize_(pointSize), color_(color), columnWidth_(columnWidth) {
    // The width is fixed whatever the symbol's own width, so the texts beside symbols in different
    // rows start at the same place.
    setFixedWidth(static_cast<int>(columnWidth));
    setObjectName("symbol:" + name);
}

QSize SettingsSymbol::sizeHint() const {
    const QSizeF size = Symbols::size(name_, pointSize_);
    return {static_cast<int>(columnWidth_), static_cast<int>(std::ceil(size.height()))};
}

void SettingsSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSizeF size = Symbols::size(name_, pointSize_);
    // Too wide a symbol shrinks in proportion: 30 × 15 in a column of 24 becomes 24 × 12. A
    // narrower one keeps its size.
    if (size.width() > columnWidth_) size.scale(columnWidth_, size.height(), Qt::KeepAspectRatio);
    const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    Symbols::draw(painter, name_, box, color_.resolve(ViewAppearance::of(this)));
}

// --- SettingsDivider ---

SettingsDivider::SettingsDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(static_cast<int>(kHairline));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsDivider::sizeHint() const {
    return {1, static_cast<int>(kHairline)};
}

void SettingsDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(SystemColors::separator.resolve(ViewAppearance::of(this)), kDividerOpacity));
}

// --- SettingsPane ---

SettingsPane::SettingsPane(QWidget* parent) : QWidget(parent), stack_(new QVBoxLayout(this)) {
    const int padding = static_cast<int>(kPanePadding);
    stack_->setContentsMargins(padding, padding, padding, padding);
    stack_->setSpacing(kPaneSpacing);
    // The layout does not force its minimum size on the pane, so the pane's height is left to
    // whoever holds it.
    stack_->setSizeConstraint(QLayout::SetNoConstraint);
    setFixedWidth(static_cast<int>(kPaneWidth));
    setObjectName("settingsPane");
}

void SettingsPane::add(QWidget* widget) {
    stack_->addWidget(widget);
}

void SettingsPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The gradient ends at the current height, so both end colours show however tall the pane is.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Palette::settingsPaneTop);
    gradient.setColorAt(1, Palette::settingsPaneBottom);
    painter.fillRect(rect(), gradient);
}

// --- SettingsSection ---

SettingsSection::SettingsSection(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    const int padding = static_cast<int>(kSectionPadding);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(kSectionSpacing);
    title_ = new SettingsText(title, kCaption2, QFont::DemiBold, SystemColors::secondaryLabel);
    title_->setSingleLine(true);
    title_->setTracking(kTitleTracking);
    title_->setObjectName("sectionTitle");
    stack->addWidget(title_);
    // The rows have a layout of their own below the title, so `add` and `rows()` cannot put
    // anything above it.
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(kSectionSpacing);
    stack->addLayout(rows_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The nesting is section, card, content, then title and rows; the outer layout has no margins,
    // so the card fills the section.
    outer->addWidget(new CardBackground(content, kSectionCornerRadius));
    setObjectName("section:" + title);
}

void SettingsSection::add(QWidget* widget) {
    rows_->addWidget(widget);
}

void SettingsSection::addDivider() {
    rows_->addWidget(new SettingsDivider);
}

QString SettingsSection::title() const {
    return title_->text();
}

// --- Rows ---

namespace SettingsBlocks {

// A null entry in `items` is a stretch: {text, nullptr, button} pushes the button to the right
// edge. With no symbol the column is left out altogether and the items start at the left edge.
QWidget* row(const QString& symbol, const QList<QWidget*>& items, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    if (!symbol.isEmpty()) {
        layout->addWidget(new SettingsSymbol(symbol, kCallout, SystemColors::secondaryLabel, kSymbolColumn), 0,
                          Qt::AlignVCenter);
    }
    for (QWidget* item : items) {
        if (item) {
            layout->addWidget(item, 0, Qt::AlignVCenter);
        } else {
            layout->addStretch(1);  // a spacer with no minimum
        }
    }
    return widget;
}

SettingsText* calloutText(const QString& text) {
    auto* label = new SettingsText(text, kCallout, QFont::Normal, SystemColors::label);
    // Keeps a title on one line at its full width; `noteText` leaves wrapping on.
    label->setSingleLine(true);
    return label;
}

SettingsText* noteText(const QString& text) {
    return new SettingsText(text, kCaption2, QFont::Normal, SystemColors::secondaryLabel);
}

QWidget* indented(QWidget* widget) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    // 24 for the column plus 10 for the spacing puts the left edge at 34, where the text of a
    // `row` with a symbol begins.
    layout->setContentsMargins(static_cast<int>(kIndent), 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives the widget all the remaining width, which a wrapping note needs.
    layout->addWidget(widget, 1);
    return holder;
}

QAbstractButton* smallButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setFont(interfaceFont(kSmallButtonFont, QFont::Normal));
    button->setFixedHeight(kSmallButtonHeight);
    // Keeps the button at the width of its title instead of letting a layout stretch it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QWidget* stackOf(const QList<QWidget*>& items, int spacing, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Each entry must be a widget; null stands for a stretch only in `row`.
    for (QWidget* item : items) layout->addWidget(item);
    return holder;
}

QComboBox* menuPicker(const QStringList& titles) {
    auto* picker = new QComboBox;
    // Filling the empty box selects its first title, before any caller can have connected to its
    // signals.
    picker->addItems(titles);
    picker->setFont(interfaceFont(kPickerFont, QFont::Normal));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

// `pane` must not have a layout yet, since a widget takes only one; a `SettingsPane` already has
// its own.
QVBoxLayout* paneStack(QWidget* pane) {
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaneSpacing);
    return layout;
}

}  // namespace SettingsBlocks

// --- ToggleRow ---

ToggleRow::ToggleRow(const QString& symbol, const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent) {
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(kDetailSpacing));
    column->addWidget(SettingsBlocks::calloutText(title));
    detail_ = SettingsBlocks::noteText(detail);
    detail_->setObjectName("detail");
    column->addWidget(detail_);
    // With the stretch of 1 below, the texts take the spare width, so the detail has room to wrap
    // and the switch sits at the right edge.
    texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    switch_ = new PanelSwitch;
    switch_->setControlSize(ControlSize::Small);
    // The visible title is a separate widget, so the switch is given the same text to carry a name
    // of its own.
    switch_->setText(title);
    switch_->setObjectName("switch");
    // `clicked` comes from using the switch, not from `setChecked`, so `toggled` reports only
    // flips made through the control.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { Q_EMIT toggled(on); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    layout->addWidget(new SettingsSymbol(symbol, kCallout, SystemColors::secondaryLabel, kSymbolColumn), 0,
                      Qt::AlignVCenter);
    layout->addWidget(texts, 1);
    layout->addSpacing(static_cast<int>(kSpacerMinimum));
    layout->addWidget(switch_, 0, Qt::AlignVCenter);
    setObjectName("toggle:" + title);
}

void ToggleRow::setOn(bool on) {
    // Also silences the switch's own `toggled`, for anything connected to it through `toggle()`.
    const QSignalBlocker block(switch_);
    switch_->setChecked(on);
}
