#include "menus/Home.h"

#include "catalogue/CataloguePanel.h"
#include "engine/Api.h"

using namespace engine;

void Home::Start() { Advertising::ShowBanner(); }

void Home::Update() {
    // The back key closes the more-games panel first; that panel takes it itself.
    if (Input::backPressed() && !CataloguePanel::IsOpen()) OS::Quit();
}
