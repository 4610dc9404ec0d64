#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class ArrowBackdropView;
class HostingView;

// The stable panel's content: the arrow backdrop filling it and, above it, the hosting view in the
// backdrop's body (all but the arrow band), 400 wide. The hosting view's left edge is adjustable
// (`hostLeading`), so the panel controller can shift the content sideways without moving the
// backdrop.
class MenuPanelShellController : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHostWidth = 400;

    MenuPanelShellController(double width, double height, QWidget* parent = nullptr);

    ArrowBackdropView* backdrop() const { return backdrop_; }
    HostingView* host() const { return host_; }
    // The hosting view's leading offset; nothing until a host is embedded.
    std::optional<double> hostLeading() const { return hostLeading_; }
    void setHostLeading(double leading);

    // Puts the hosting view above the backdrop; called once.
    void embedHost(HostingView* host);
    // Applies the frames now.
    void layOutContent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ArrowBackdropView* backdrop_ = nullptr;
    QPointer<HostingView> host_;
    std::optional<double> hostLeading_;
};
