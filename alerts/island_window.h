#pragma once

#include <QRectF>
#include <QWidget>

#include <functional>

class NotchStage;
class NotchStageView;

// The island's window: frameless, above ordinary windows and the top panel, on every workspace,
// never focused and not in the task bar. With a compositor it is translucent and takes the pointer
// only on the island, so clicks beside it reach the windows below; without one it is cut to the
// island's shape and drawn opaque, without shadows. It exists only while the island shows.
class IslandWindow : public QWidget {
    Q_OBJECT

public:
    IslandWindow(NotchStage& stage, std::function<void()> onDismiss);

    NotchStageView* view() const { return view_; }
    bool isTranslucent() const { return translucent_; }
    void place(const QRectF& frame);
    void showWithoutActivating();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShape();

    NotchStageView* view_ = nullptr;
    bool translucent_ = true;
    bool wanted_ = false;
};
