/*
 * Holds the state the island is drawn from and announces each write to it. Setters for drawn state
 * emit `changed` even when the value stays the same, so a listener has to compare for itself.
 * Hovering is kept apart and has its own signal.
 */
#include "alerts/notch_stage.h"

void NotchStage::setFace(IslandFace face, const IslandAnimation& animation) {
    face_ = face;
    Q_EMIT changed(animation);
}

void NotchStage::setCard(const std::optional<SmartAlert>& card) {
    card_ = card;
    Q_EMIT changed(IslandAnimation::immediate());
}

void NotchStage::setSticky(const std::optional<StickyAlert>& sticky, const IslandAnimation& animation) {
    sticky_ = sticky;
    Q_EMIT changed(animation);
}

void NotchStage::setFill(double fill, const IslandAnimation& animation) {
    fill_ = fill;
    Q_EMIT changed(animation);
}

void NotchStage::setShowsClose(bool showsClose, const IslandAnimation& animation) {
    showsClose_ = showsClose;
    Q_EMIT changed(animation);
}

void NotchStage::setHovering(bool hovering) {
    // The view reports on each mouse move, so without this check listeners would be signalled once
    // per pointer event.
    if (hovering == hovering_) return;
    hovering_ = hovering;
    Q_EMIT hoveringChanged(hovering);
}

void NotchStage::setRestInset(double inset) {
    restInset_ = inset;
    Q_EMIT changed(IslandAnimation::immediate());
}

QString islandFaceName(IslandFace face) {
    switch (face) {
        case IslandFace::card:
            return QStringLiteral("card");
        case IslandFace::pill:
            return QStringLiteral("pill");
        case IslandFace::hidden:
            break;
    }
    return QStringLiteral("hidden");
}
