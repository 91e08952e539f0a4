#include "play/ElementCards.h"

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "engine/Api.h"
#include "input/Touch.h"
#include "play/MapLoader.h"

using namespace engine;

namespace {

// Every text of the cards, and the key that remembers each card was shown.
const ElementCards::Card kCards[ElementCards::kElements] = {
    // TRANSLATORS: a card's title and its two lines beside the element's picture, the sentence
    // running on from the first line to the second.
    {"CardShownLock", N_("Lock"), {N_("A run beside it breaks it; until then"), N_("no jewel falls past it")}},
    {"CardShownIce", N_("Ice"), {N_("Break it with a run beside it; the jewel"), N_("inside cannot be matched until then")}},
    {"CardShownLayers3", N_("Three layers and more"),
     {N_("Each run on a tile takes one layer off:"), N_("the darker the tile, the more runs")}},
    {"CardShownLayers5", N_("Five layers and more"),
     {N_("Riveted tiles need five runs on them,"), N_("tiles with bright corners six or more")}},
};

constexpr float kGoalHeight = 1.56f;
constexpr float kRowHeight = 1.14f;   // a little less than a card's height: the cards overlap, leaving no seam
constexpr float kPauseCentreY = 0.3f;  // the middle of the pause screen's panel

bool shownBefore(ElementCards::Element e) { return Settings::GetInt(ElementCards::card(e).setting, 0) != 0; }

void restartAs(GameObject* copy, const char* controller) {
    if (auto* a = copy->GetComponent<Animator>()) {
        a->controller = controller;
        a->restart();
    }
}

}  // namespace

const ElementCards::Card& ElementCards::card(Element e) { return kCards[e]; }

std::vector<ElementCards::Element> ElementCards::elementsOf(const BoardGrid<int>& map) {
    bool has[kElements] = {};
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) {
            const int c = map(x, y);
            if (c <= kHole) continue;
            const bool effect = c >= kFirstEffectCode;
            const int layers = effect ? c / 10 : c;
            if (effect && c % 10 == kLockDigit) has[Lock] = true;
            if (effect && c % 10 == kIceDigit) has[Ice] = true;
            if (layers >= 3) has[Layers3] = true;
            if (layers >= 5) has[Layers5] = true;
        }
    std::vector<Element> out;
    for (int e = 0; e < kElements; ++e)
        if (has[e]) out.push_back(static_cast<Element>(e));
    return out;
}

void ElementCards::Update() {
    // The first frame, once every start step has run and the level's own goal card is up.
    if (!started_) {
        started_ = true;
        if (MapLoader::Mode == 1 && !CellScript::mapFailed) {
            // What the level holds, as it starts: breaking a lock or ice does not take it off the list.
            elements_ = elementsOf(CellScript::map);
            showNew();
        }
    }
    togglePauseCards();
}

void ElementCards::showNew() {
    std::vector<Element> fresh;
    for (Element e : elements_)
        if (!shownBefore(e) && fresh.size() < kMostAtOnce) fresh.push_back(e);
    GameObject* goal = GoalCard.get();
    if (fresh.empty() || !goal) return;
    for (Element e : fresh) Settings::SetInt(card(e).setting, 1);
    // This goal card replaces the plain one: it stays longer, for the cards to be read.
    if (GameObject* plain = Object::Find("GoalCard(Clone)")) Object::Destroy(plain);
    for (const ObjRef& copy : lay(fresh, nullptr, goal->localPosition))
        if (GameObject* o = copy.get()) {
            restartAs(o, "element_card");
            Object::Destroy(o, kLife);
        }
}

void ElementCards::togglePauseCards() {
    // Any tap puts the cards away again, and so does leaving the pause screen.
    if (!overPause_.empty() && (Input::pointerDown() || !Touch::isPause)) {
        hidePauseCards();
        return;
    }
    if (!Input::pointerDown()) return;
    Vec3 world = Camera::ScreenToWorldPoint(Input::pointerPosition());
    if (Physics2D::OverlapPoint(Vec2(world.x, world.y)) != LevelLabel.get()) return;
    showPauseCards();
}

void ElementCards::TogglePauseCards() {
    if (!overPause_.empty()) hidePauseCards();
    else showPauseCards();
}

void ElementCards::hidePauseCards() {
    for (const ObjRef& copy : overPause_)
        if (GameObject* o = copy.get()) Object::Destroy(o);
    overPause_.clear();
}

void ElementCards::showPauseCards() {
    GameObject* label = LevelLabel.get();
    if (!Touch::isPause || !label || !label->activeInHierarchy() || MapLoader::Mode != 1) return;
    // Over the pause screen the clock stands still: the cards stay, without their animation,
    // until the next tap.
    const float height = kGoalHeight + kRowHeight * static_cast<float>(elements_.size());
    overPause_ = lay(elements_, PauseContent.get(), {0, kPauseCentreY + (height - kGoalHeight) / 2, -0.5f});
    for (const ObjRef& copy : overPause_)
        if (GameObject* o = copy.get())
            if (auto* a = o->GetComponent<Animator>()) a->SetEnabled(false);
}

std::vector<ObjRef> ElementCards::lay(const std::vector<Element>& elements, GameObject* parent, Vec3 top) {
    // Over the board the cards shrink with it; on the pause screen its panel's units are theirs.
    const float scale = parent ? 1 : BoardScale;
    std::vector<ObjRef> out;
    auto place = [&](const ObjRef& templ, float below) {
        if (GameObject* t = templ.get()) {
            GameObject* copy = Object::Instantiate(t, parent);
            copy->localPosition = {top.x, top.y - below * scale, top.z};
            out.emplace_back(copy);
        }
    };
    place(GoalCard, 0);
    float below = kGoalHeight / 2 + kRowHeight / 2 - 0.04f;
    for (Element e : elements) {
        if (e < static_cast<int>(Rows.size())) place(Rows[e], below);
        below += kRowHeight;
    }
    return out;
}

void ElementCards::describe(FieldVisitor& v) {
    v.ref("GoalCard", GoalCard);
    v.refs("Rows", Rows);
    v.ref("LevelLabel", LevelLabel);
    v.ref("PauseContent", PauseContent);
    v.field("BoardScale", BoardScale);
    v.field("started", started_);
    std::vector<int> elements(elements_.begin(), elements_.end());
    v.field("elements", elements);
}
