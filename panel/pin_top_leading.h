#pragma once

#include <QLayout>
#include <QSizeF>

#include <optional>

// A layout of one view that keeps the view's top-left corner at its own top-left corner, whatever
// size the layout is given. The view is offered exactly the layout's size and takes what its own
// limits allow, so a view of fixed size stays where it is (and may stick out) when its host is
// wider or narrower. Further views are ignored. The stable panel pins its content with it, so the
// tab band keeps its inset in any host.
class PinTopLeading : public QLayout {
    Q_OBJECT

public:
    explicit PinTopLeading(QWidget* parent = nullptr);
    ~PinTopLeading() override;

    // The layout's answer to a proposal: the proposed size where one is given, else the view's
    // ideal size (nothing where neither exists).
    static QSizeF answer(std::optional<double> proposedWidth, std::optional<double> proposedHeight,
                         std::optional<QSizeF> ideal);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> items_;
};
