#include "menus/Home.h"

#include "engine/Api.h"

using namespace engine;

void Home::Start() { Advertising::ShowBanner(); }

void Home::Update() {
    if (Input::backPressed()) OS::Quit();
}
