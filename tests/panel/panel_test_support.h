#pragma once

#include "panel/popover_view.h"
#include "panel/refresh_coordinator.h"
#include "platform/defaults.h"

#include <QCoreApplication>
#include <QUuid>
#include <QWidget>

#include <memory>

// A panel root view on private services and a private settings suite, for the panel tests.
struct PanelFixture {
    RefreshCoordinator coordinator;
    Defaults store = Defaults::suite("panel-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces));

    ~PanelFixture() { store.removePersistentDomain(); }

    PopoverView::Services services() {
        PopoverView::Services s;
        s.coordinator = &coordinator;
        return s;
    }
    std::unique_ptr<PopoverView> makeRoot() { return std::make_unique<PopoverView>(services(), store); }
};

// Runs the queued layout passes (each pass may queue the next one up the tree).
inline void settleLayouts() {
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Lays a widget tree out as if shown, without putting anything on screen.
inline void layOutOffscreen(QWidget* window) {
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    settleLayouts();
}
