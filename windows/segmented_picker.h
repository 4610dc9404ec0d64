#pragma once

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

// Qt has no segmented control: a row of exclusive checkable buttons of one width.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    SegmentedPicker(const QStringList& titles, double width, QWidget* parent = nullptr);
    int current() const { return current_; }
    // Shows `index` without sending `picked`.
    void setCurrent(int index);
    QAbstractButton* button(int index) const { return buttons_.value(index); }

Q_SIGNALS:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QAbstractButton*> buttons_;
    int current_ = -1;
};
