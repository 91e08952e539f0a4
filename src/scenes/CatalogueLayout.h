#pragma once
#include "menus/FocusRing.h"

namespace game {

// The more-games panel of the home scene, kept as a template that the menu copies each time it
// opens the panel (CataloguePanel::Open). Its loader downloads the catalogue address of the
// settings (or of --catalogue); call it from the scene's builder.
void cataloguePanel();
// The panel's buttons for the keys and a gamepad, while it is open: its entries and its close button.
FocusLayer catalogueFocus();

}  // namespace game
