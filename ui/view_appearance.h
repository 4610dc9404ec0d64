#pragma once

#include "ui/dynamic_color.h"

class QWidget;

// The appearance a view draws in, handed down the widget tree: a view asks for the appearance
// set on itself or its nearest ancestor. Views that were never given one draw light.
namespace ViewAppearance {

// Sets the appearance on `root` and redraws it and everything below it.
void set(QWidget* root, Appearance appearance);
Appearance of(const QWidget* widget);

}  // namespace ViewAppearance
