#include "menus/Menumove.h"

#include "catalogue/CatalogueAddress.h"
#include "catalogue/CataloguePanel.h"
#include "engine/Api.h"
#include "menus/Music.h"
#include "menus/Notice.h"
#include "menus/Sound.h"
#include "menus/brScale.h"
#include "menus/button.h"
#include "play/MapLoader.h"
#include "play/PressAndRelease.h"
#include "play/ScreenButtons.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

namespace {
// The store decides what is on.
bool musicOn() { return Sound::SwitchOn("music"); }
bool soundOn() { return Sound::SwitchOn("sound"); }

void click() {
    if (Sound* s = Sound::get()) s->click();
}

// No browser to open it in (or an address that is no web page's): the player is told.
void openStorePage(const std::string& url) {
    if (!OS::OpenURL(url)) Notice::Show(Notice::StorePageFailed());
}
}  // namespace

void Menumove::Start() {
    isHold = false;
    isSelect = false;
    _name.clear();
    OnStartMusic();
    OnStartSound();
}

// Slot 2 carries the music switch, with sprite 4 for on and 5 for off; the music itself is set
// from the same reading, so look and sound agree.
void Menumove::OnStartMusic() {
    const bool on = musicOn();
    show(2, on ? 4 : 5);
    Music::Switch(on);
}

void Menumove::OnStartSound() {
    const bool on = soundOn();
    show(0, on ? 0 : 1);
    Sound::isSound = on;
    Sound::switchesApplied = true;
}

void Menumove::Update() {
    PressAndRelease(*this);
    Notice::SayFailedOpens();  // the store pages and the games catalogue's open from here
}

GameObject* Menumove::TouchChecker(Vec3 mouseposition) {
    Vec3 world = Camera::ScreenToWorldPoint(mouseposition);
    return Physics2D::OverlapPoint(Vec2(world.x, world.y));
}

// An index outside either list, an empty slot or a button without a SpriteDisplay changes nothing,
// so callers need not check how the lists were filled.
void Menumove::show(int render, int sprite) {
    if (render < 0 || render >= static_cast<int>(Movebutton.size())) return;
    if (sprite < 0 || sprite >= static_cast<int>(ButtonSprite.size())) return;
    if (GameObject* b = Movebutton[render].get())
        if (auto* display = b->GetComponent<SpriteDisplay>()) display->sprite = ButtonSprite[sprite];
}

// Only a preview: no setting is written, so unSelect can bring back the true look from the store.
void Menumove::holdeffect(const std::string& nameobj) {
    // A switch held shows the look a tap would give it.
    if (nameobj == "Arcade") show(4, 9);
    else if (nameobj == "classic") show(5, 11);
    else if (nameobj == "music") show(2, musicOn() ? 5 : 4);
    else if (nameobj == "sound") show(0, soundOn() ? 1 : 0);
}

// The two switches are redrawn from the settings and the others get fixed resting sprites, so the
// result is right whether or not a tap changed a switch.
void Menumove::unSelect() {
    show(2, musicOn() ? 4 : 5);
    show(0, soundOn() ? 0 : 1);
    show(1, 2);
    show(4, 8);
    show(5, 10);
}

void Menumove::ButtonAction(const std::string& buttonname) {
    isHold = false;
    if (buttonname == "Arcade") {
        click();
        StartCoroutine(waittodo(4, 9, 8));
        SceneManager::LoadScene(GlobalConsts::SCENE_WORD_SELECT);
    } else if (buttonname == "classic") {
        click();
        classicmode();
    } else if (buttonname == "music") {
        click();
        const bool on = !musicOn();
        Settings::SetString("music", on ? "ON" : "OFF");
        show(2, on ? 4 : 5);
        Music::Switch(on);
    } else if (buttonname == "sound") {
        click();  // with the switch as it was: turning sound on is silent, turning it off is heard
        const bool on = !soundOn();
        Settings::SetString("sound", on ? "ON" : "OFF");
        show(0, on ? 0 : 1);
        Sound::isSound = on;
    } else if (buttonname == "more") {
        // With a games catalogue set, "more" shows it in the more-games panel; without one it is
        // the store page of the maker's games, and nothing is downloaded.
        if (CatalogueAddress::Get().empty()) openStorePage(Settings::GetString(kDeveloperPageKey, kDeveloperPage));
        else CataloguePanel::Open();
    } else if (buttonname == "emblem" || buttonname == "grip") {
        click();
        SlideBar();
    } else if (buttonname == "rate") {
        openStorePage(Settings::GetString(kGamePageKey, kGamePage));
    }
}

// Called with 4, 9, 8 it puts sprite 9 on slot 4 and, 0.15 seconds later, sprite 8.
Routine Menumove::waittodo(int render, int sprite, int sprite1) {
    show(render, sprite);
    co_await wait(0.15f);
    show(render, sprite1);
}

void Menumove::classicmode() {
    MapLoader::NewClassicGame();
    ScreenButtons::AdvertisementFirst(GlobalConsts::SCENE_PLAY);
}

void Menumove::SlideBar() {
    StartCoroutine(move());  // reads isMove in its first step, which runs at once
    isMove = !isMove;
}

// isMove chooses the targets but is not changed here, so a second call with the same flag writes
// the same ones. When it is false, slots 3 down to 0 get 4.8, 3.6, 2.4 and 1.2, with a wait
// between them so they set off in turn; otherwise all four return to 0.
Routine Menumove::move() {
    // Only targets are written here; `button` and `brScale` move and stretch, a frame apart each.
    auto slide = [this](int index, float x) {
        // Only the upper bound needs a test, as the indexes passed below are 0 to 3.
        if (index < static_cast<int>(Movebutton.size()))
            if (GameObject* o = Movebutton[index].get())
                if (auto* b = o->GetComponent<::button>()) b->X = x;
    };
    auto* panel = bg.get() ? bg->GetComponent<::button>() : nullptr;
    auto* bar = bg1.get() ? bg1->GetComponent<brScale>() : nullptr;
    if (!isMove) {
        if (bar) bar->X = 20;
        if (panel) panel->X = 5.3f;
        slide(3, 4.8f);
        co_await wait(0);
        slide(2, 3.6f);
        co_await wait(0);
        slide(1, 2.4f);
        co_await wait(0);
        slide(0, 1.2f);
    } else {
        if (panel) panel->X = 0.28f;
        if (bar) bar->X = 0.2f;
        slide(3, 0);
        co_await wait(0);
        slide(2, 0);
        co_await wait(0);
        slide(1, 0);
        co_await wait(0);
        slide(0, 0);
    }
}

void Menumove::describe(FieldVisitor& v) {
    v.refs("Movebutton", Movebutton);
    v.ref("bg", bg);
    v.ref("bg1", bg1);
    v.field("isMove", isMove);
    v.field("isHold", isHold);
    v.field("isSelect", isSelect);
    v.field("_name", _name);
}
