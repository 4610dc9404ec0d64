#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

// Hosts the panel's root view. The root takes the host's size where its own limits allow and is
// centred where they do not (a root of fixed width in a wider or narrower host), so a root that
// must keep its left edge pins itself (PinTopLeading). With the preferred-content-size option the
// host announces every change of the root's preferred size, which the classic panel follows.
class HostingView : public QWidget {
    Q_OBJECT

public:
    enum class Sizing { None, PreferredContentSize };

    HostingView(std::unique_ptr<QWidget> root, Sizing sizing, QWidget* parent = nullptr);

    QWidget* rootView() const { return root_; }
    Sizing sizing() const { return sizing_; }
    // The root's preferred size.
    QSize fittingSize() const;

    QSize sizeHint() const override { return fittingSize(); }

Q_SIGNALS:
    void preferredContentSizeChanged(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutRoot();

    QPointer<QWidget> root_;
    Sizing sizing_;
    QSize announced_;
};
