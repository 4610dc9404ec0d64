/*
 * Builds the picker from one checkable button per title, laid edge to edge over a track that the
 * picker paints itself. The child segments paint on top of it, and the checked one adds a raised
 * plate. A click goes through the button group to `current_` and then out as `picked`;
 * `setCurrent` goes the other way, from the program to the buttons.
 */
#include "windows/segmented_picker.h"

#include "ui/interface_font.h"
#include "ui/palette.h"
#include "ui/system_colors.h"
#include "ui/view_appearance.h"
#include "windows/settings_blocks.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>

using namespace SettingsMetrics;

namespace {

constexpr double kSegmentRadius = 6;
constexpr double kSegmentInset = 2;

// One segment: only the chosen one is raised out of the picker's inset track.
class Segment : public QAbstractButton {
public:
    explicit Segment(const QString& title) {
        setText(title);
        setCheckable(true);
        setObjectName("segment:" + title);
        setFixedHeight(kPickerHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance look = ViewAppearance::of(this);
        if (isChecked()) {
            const QRectF plate = QRectF(rect()).adjusted(kSegmentInset, kSegmentInset, -kSegmentInset, -kSegmentInset);
            painter.setPen(QPen(Palette::bezelBorder.resolve(look), kHairline));
            painter.setBrush(Palette::bezelFill.resolve(look));
            // The corner radius shrinks by the inset, 6 - 2 = 4, so the plate's corners run
            // parallel to the track's.
            painter.drawRoundedRect(plate, kSegmentRadius - kSegmentInset, kSegmentRadius - kSegmentInset);
        }
        painter.setFont(interfaceFont(kPickerFont, isChecked() ? QFont::DemiBold : QFont::Normal));
        painter.setPen(isEnabled() ? SystemColors::label.resolve(look) : SystemColors::tertiaryLabel.resolve(look));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

SegmentedPicker::SegmentedPicker(const QStringList& titles, double width, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(this);
    // Exclusive: checking one segment unchecks the other, and clicking the checked one leaves it
    // checked.
    group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* segment = new Segment(titles[i]);
        // The group id is the title's index, which is what `idClicked` hands back.
        group->addButton(segment, i);
        layout->addWidget(segment);
        buttons_.append(segment);
    }
    // `idClicked` answers clicks, not `setChecked`, so `setCurrent` cannot cause `picked`. A click
    // on the segment already chosen sends `picked` again. `current_` is stored first so that a
    // receiver calling `current()` reads the new index.
    connect(group, &QButtonGroup::idClicked, this, [this](int index) {
        current_ = index;
        Q_EMIT picked(index);
    });
    setFixedSize(static_cast<int>(width), kPickerHeight);
}

void SegmentedPicker::setCurrent(int index) {
    current_ = index;
    for (int i = 0; i < buttons_.size(); ++i) {
        const QSignalBlocker block(buttons_[i]);
        // An exclusive group ignores unchecking its checked button directly; the old segment is
        // released when the new one is checked, whichever of the two the loop meets first.
        buttons_[i]->setChecked(i == index);
        buttons_[i]->update();
    }
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance look = ViewAppearance::of(this);
    // The pen is centred on the outline, so pulling it in by half the line's width keeps the whole
    // stroke inside the widget: 0.5 in for a line of 1.
    const QRectF track = QRectF(rect()).adjusted(kHairline / 2, kHairline / 2, -kHairline / 2, -kHairline / 2);
    painter.setPen(QPen(Palette::insetStroke.resolve(look), kHairline));
    painter.setBrush(Palette::insetFill.resolve(look));
    painter.drawRoundedRect(track, kSegmentRadius, kSegmentRadius);
}
