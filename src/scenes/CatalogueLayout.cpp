// The more-games panel, in front of the home menu (z -8 and nearer):
//   shade      the whole screen, dimmed; a tap on it closes the panel     z 0.5
//   card       the panel's card with the list's well                     z 0.4
//   list       the entries, scrolled between y 2.9 and -2.9              z 0.2
//   thumb      how far the list is scrolled, at the well's right edge    z 0.1
//   head, foot cut from the card, in front of the list                   z 0
//   title, hint, close button                                            z -0.1
#include "scenes/CatalogueLayout.h"

#include "catalogue/CatalogueAddress.h"
#include "catalogue/CataloguePanel.h"
#include "catalogue/DataObject.h"
#include "catalogue/LoadJsonFromUrl.h"
#include "scenes/SceneParts.h"

using namespace engine;

namespace game {

namespace {

// One game of the list: plate, icon, title. Its collider covers the plate. Copies start hidden;
// the panel shows each once it has placed it in the list.
GameObject* entryTemplate() {
    GameObject* entry = Engine::current().createTemplate("entry");
    entry->SetActive(false);
    entry->AddComponent<SpriteDisplay>()->sprite = "catalogue_entry";
    entry->AddComponent<BoxCollider>()->size = {4.7f, 1.06f};
    auto* data = entry->AddComponent<DataObject>();
    auto* icon = spriteObject(entry, "icon", DataObject::kPlaceholderIcon, {-1.81f, 0.04f, -0.05f}, {0.74f, 0.74f, 1});
    data->icon = icon->GetComponent<SpriteDisplay>();
    data->title = label(entry, "title", "", {-1.27f, 0.05f, -0.05f}, 0.3f, kInk, -1);
    return entry;
}

}  // namespace

void cataloguePanel() {
    GameObject* root = Engine::current().createTemplate("MoreGames");
    root->localPosition = {0, 0.1f, -8};

    auto* shade = spriteObject(root, "moreShade", "fade", {0, 0, 0.5f}, {40, 30, 1});
    shade->GetComponent<SpriteDisplay>()->color = {0.06f, 0.04f, 0.14f, 0.62f};
    shade->AddComponent<BoxCollider>();

    spriteObject(root, "card", "catalogue_panel", {0, 0, 0.4f});
    auto* list = Object::Create("list", root);
    list->localPosition = {0, 0, 0.2f};
    auto* caption = label(root, "caption", "", {0, 0, 0.3f}, 0.3f, kInk);
    auto* thumb = spriteObject(root, "scrollThumb", "catalogue_thumb", {2.41f, 0, 0.1f});

    // The head and the foot take taps too, so nothing scrolled under them can be hit.
    const float cut = 1.4f, cardHalf = 4.3f;
    auto* head = spriteObject(root, "moreHead", "catalogue_head", {0, cardHalf - cut / 2, 0});
    head->AddComponent<BoxCollider>()->size = {5.6f, cut};
    auto* foot = spriteObject(root, "moreFoot", "catalogue_foot", {0, -cardHalf + cut / 2, 0});
    foot->AddComponent<BoxCollider>()->size = {5.6f, cut};
    label(root, "title", tr("More games"), {0, 3.6f, -0.1f}, 0.4f, kInk);
    label(root, "hint", tr("Tap a game to see it in the store"), {0, -3.63f, -0.1f}, 0.24f, kInk);
    button(root, "moreClose", "catalogue_close", {2.55f, 4.05f, -0.1f}, {0.9f, 0.9f});

    auto* loader = root->AddComponent<LoadJsonFromUrl>();
    loader->url = CatalogueAddress::Get();
    loader->dataTemplate = entryTemplate();
    loader->parentTran = list;
    loader->panel = root;
    auto* panel = root->AddComponent<CataloguePanel>();
    panel->list = list;
    panel->caption = caption;
    panel->thumb = thumb;
    CataloguePanel::Template = root;
}

FocusLayer catalogueFocus() {
    FocusLayer layer;
    layer.root = [] { return CataloguePanel::Opened.get(); };
    layer.buttons = [] {
        std::vector<GameObject*> out;
        GameObject* panel = CataloguePanel::Opened.get();
        if (!panel) return out;
        if (GameObject* list = panel->FindChild("list"))
            for (int i = 0; i < list->childCount(); ++i) out.push_back(list->GetChild(i));
        if (GameObject* close = panel->FindChild("moreClose")) out.push_back(close);
        return out;
    };
    layer.press = [](GameObject* b) {
        if (auto* entry = b->GetComponent<DataObject>()) entry->OnClick();
        else if (auto* panel = CataloguePanel::Opened.get() ? CataloguePanel::Opened->GetComponent<CataloguePanel>() : nullptr)
            panel->Close();
    };
    layer.reveal = [](GameObject* b) {
        if (auto* panel = CataloguePanel::Opened.get() ? CataloguePanel::Opened->GetComponent<CataloguePanel>() : nullptr)
            if (b->GetComponent<DataObject>()) panel->ScrollTo(b);
        return true;
    };
    return layer;
}

}  // namespace game
