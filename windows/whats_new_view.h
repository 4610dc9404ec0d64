#pragma once

#include "platform/defaults.h"
#include "windows/whats_new_list_layout.h"
#include "windows/whats_new_release.h"

#include <QWidget>

class PaintedControlButton;
class QScrollArea;
class WhatsNewShowcase;

// What the showcase reads and calls: Reduce Motion, and its play button's action.
struct WhatsNewShowcaseHooks {
    bool reduceMotion = false;
    std::function<void()> play;
};

#include <functional>

// The content of the what's-new window: the release's notes as a list on a violet-blue gradient
// (header, intro, rows, footer, the star banner for some releases, "Got it"), always dark; for a
// showcase release the showcase page instead, inside a scroll area when `scrolls`. The banner
// shows while the user has not starred the project (read when the content is built). The list's
// "Got it" and the banner's star are buttons the keyboard reaches (Tab, then Space, Return or
// Enter), drawn by the view; Return anywhere else is "Got it".
class WhatsNewView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kStarPromptStarredKey = "starPromptStarred";

    using ShowcaseHooks = WhatsNewShowcaseHooks;

    // `onStar` runs after the banner's button has stored the star: it opens the project's page.
    WhatsNewView(QString version, WhatsNewRelease release, std::function<void()> onClose, bool scrolls,
                 std::function<void()> onStar = {}, Defaults defaults = Defaults::standard(),
                 ShowcaseHooks showcase = {}, QWidget* parent = nullptr);

    // The size the content needs (the list: 520 wide, its fitting height without the minimum; the
    // showcase: 820 wide and as high as its page).
    QSizeF fittingSize() const;
    WhatsNewShowcase* showcase() const { return showcase_; }
    bool scrolls() const { return scrollArea_ != nullptr; }
    bool showsBanner() const { return showsBanner_; }
    const WhatsNewListLayout& layout() const { return layout_; }

    // The banner's star button: stores the star, then opens the page; the window stays.
    void star();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void gotIt();
    void placeButtons();
    void buildShowcase(bool scrolls, ShowcaseHooks hooks);
    void paintBackground(QPainter& painter) const;
    void paintHeader(QPainter& painter) const;
    void paintRows(QPainter& painter) const;
    void paintBanner(QPainter& painter) const;
    void paintGotIt(QPainter& painter) const;

    QString version_;
    WhatsNewRelease release_;
    std::function<void()> onClose_;
    std::function<void()> onStar_;
    Defaults defaults_;
    bool showsBanner_ = false;
    WhatsNewListTexts texts_;
    WhatsNewListFonts fonts_;
    WhatsNewListLayout layout_;
    WhatsNewShowcase* showcase_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    PaintedControlButton* gotItButton_ = nullptr;  // the list's
    PaintedControlButton* starButton_ = nullptr;   // the banner's, while it shows
};
