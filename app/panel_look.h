#pragma once

#include "ui/dynamic_color.h"

#include <QList>
#include <QObject>
#include <QPointer>

class DesktopColorScheme;
class QWidget;

// The panel's light or dark look: the one the command line fixed for a render, else the desktop's
// colour scheme (light while it states none). A root view given to `follow` takes it at once and
// then each switch of the desktop for as long as it lives: its appearance is set again, so every
// widget under it rebuilds its colours once (see ViewAppearance).
class PanelLook : public QObject {
    Q_OBJECT

public:
    explicit PanelLook(DesktopColorScheme& scheme, QObject* parent = nullptr);

    Appearance current() const;
    void follow(QWidget* root);

private:
    void apply();

    DesktopColorScheme& scheme_;
    QList<QPointer<QWidget>> roots_;
};
