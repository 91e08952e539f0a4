#pragma once

namespace game {

// The more-games panel of the home scene, kept as a template that the menu copies each time it
// opens the panel (CataloguePanel::Open). Its loader downloads the catalogue address of the
// settings (or of --catalogue); call it from the scene's builder.
void cataloguePanel();

}  // namespace game
