#pragma once

#include "alerts/island_animation.h"
#include "alerts/sticky_alert.h"
#include "settings/smart_alert.h"

#include <QObject>

#include <optional>

// What the island shows, hidden, a card or the pill, in the order the presenter knows them.
enum class IslandFace { hidden, card, pill };

// The state the island's views draw. The presenter (and the render tools) set it; each change
// says how the views move to it. The views write `hovering`.
class NotchStage : public QObject {
    Q_OBJECT

public:
    static constexpr double kDefaultRestInset = 44;

    using QObject::QObject;

    IslandFace face() const { return face_; }
    const std::optional<SmartAlert>& card() const { return card_; }
    const std::optional<StickyAlert>& sticky() const { return sticky_; }
    double fill() const { return fill_; }  // multiplies the card's battery liquid, 0-1
    bool showsClose() const { return showsClose_; }
    bool hovering() const { return hovering_; }
    double restInset() const { return restInset_; }  // the window's top edge to the island's

    void setFace(IslandFace face, const IslandAnimation& animation = {});
    void setCard(const std::optional<SmartAlert>& card);
    void setSticky(const std::optional<StickyAlert>& sticky, const IslandAnimation& animation = {});
    void setFill(double fill, const IslandAnimation& animation = {});
    void setShowsClose(bool showsClose, const IslandAnimation& animation = {});
    // Emits `hoveringChanged` only when the value changes.
    void setHovering(bool hovering);
    void setRestInset(double inset);

Q_SIGNALS:
    // Anything the views draw changed, to be reached with `animation`.
    void changed(const IslandAnimation& animation);
    void hoveringChanged(bool hovering);

private:
    IslandFace face_ = IslandFace::hidden;
    std::optional<SmartAlert> card_;
    std::optional<StickyAlert> sticky_;
    double fill_ = 1.0;
    bool showsClose_ = false;
    bool hovering_ = false;
    double restInset_ = kDefaultRestInset;
};

// The face's case name ("hidden", "card", "pill").
QString islandFaceName(IslandFace face);
