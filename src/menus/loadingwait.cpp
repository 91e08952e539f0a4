#include "menus/loadingwait.h"

#include "engine/Api.h"
#include "menus/Fading.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

void loadingwait::Start() { StartCoroutine(LoadLevelByFade()); }

void loadingwait::Update() {
    if (Input::pointerDown()) SceneManager::LoadScene(GlobalConsts::SCENE_HOME);
}

Routine loadingwait::LoadLevelByFade() {
    co_await wait(3.6f);
    float fadeTime = 0;
    if (GameObject* screen = Object::Find("Screen"))
        if (auto* fading = screen->GetComponent<Fading>()) fadeTime = fading->BeginFade(1);
    // The fade speed taken as seconds: the home menu comes while the overlay is still partly clear.
    co_await wait(fadeTime);
    SceneManager::LoadScene(GlobalConsts::SCENE_HOME);
}
