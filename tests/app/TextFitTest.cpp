// Nothing clipped or overflowing, in any language: every screen is laid out in each of the game's
// languages, at the reference screen and at the tallest and the widest shapes the game fits, and each
// text drawn is measured with the game's own font against the piece of art it is drawn on (a button,
// a plate, a panel, a bar) and against the screen; two texts on one piece never overlap, and none is
// drawn much smaller than asked to fit the room its layout gives it. The texts
// that change in play are tried at their longest (the most tiles, the farthest star, the highest
// level).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "catalogue/CataloguePanel.h"
#include "engine/backends/Backends.h"
#include "engine/backends/sdl/TrueTypeFont.h"
#include "input/TouchTestBoard.h"
#include "menus/Notice.h"
#include "play/ElementCards.h"
#include "menus/WorldTouch.h"
#include "play/PlayHud.h"
#include "progress/ProgressTestData.h"
#include "scenes/SceneParts.h"

using namespace t7;
using engine::DrawItem;
using engine::fill;
using engine::tr;
using engine::trn;

namespace {

struct Box {
    float left, right, bottom, top;
    float width() const { return right - left; }
    bool inside(const Box& o, float inset) const {
        return left >= o.left + inset && right <= o.right - inset && bottom >= o.bottom + inset && top <= o.top - inset;
    }
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

Box spriteBox(const DrawItem& s) {
    const float hw = std::fabs(s.size.x) / 2, hh = std::fabs(s.size.y) / 2;
    return {s.center.x - hw, s.center.x + hw, s.center.y - hh, s.center.y + hh};
}

struct Fit : ::testing::TestWithParam<std::tuple<const char*, std::pair<int, int>>> {
    PlayDriver d;
    std::unique_ptr<engine::backends::sdl::TrueTypeFont> font;
    std::vector<std::string> faults;
    int measured = 0;
    static constexpr int kProbe = 96;  // font size the widths are measured at
    // Drawn smaller than this to fit its room, a text looks out of place beside the others: the
    // translation wants a shorter wording.
    static constexpr float kLeastShrunk = 0.9f;

    void SetUp() override {
        resetPlayStatics();
        progress_test::resetProgressStatics();
        std::ifstream in(std::string(LODESTAR_SOURCE_RESOURCES) + "/Fonts/game.ttf", std::ios::binary);
        std::string error;
        font = engine::backends::sdl::TrueTypeFont::open(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), error);
        ASSERT_TRUE(font) << error;
        const auto& [language, screen] = GetParam();
        d.eng->setTranslations(engine::backends::openTranslations(LODESTAR_BUILD_LOCALE, language));
        ASSERT_EQ(d.eng->translations().language(), language);
        d.eng->setOutputSize(screen.first, screen.second);
        progress_test::storeProgress();
    }

    // The world box a text item is drawn in. A browser draws the same font a little wider than the
    // game's own text drawing (its kerning and hinting): 4 % more is allowed for.
    // A text wider than its room is drawn smaller to fit it: `shrunk` is the size it is drawn at, of
    // its own.
    Box textBox(const DrawItem& t, float& shrunk) {
        const auto raster = font->render(t.text, kProbe, t.align);
        const float unit = std::fabs(t.size.y) / static_cast<float>(font->lineHeight(kProbe));
        float w = 1.04f * static_cast<float>(raster.width) * unit, h = static_cast<float>(raster.height) * unit;
        shrunk = t.room > 0 && w > t.room ? t.room / w : 1.0f;
        w *= shrunk, h *= shrunk;
        const float left = t.align < 0 ? t.center.x : t.align > 0 ? t.center.x - w : t.center.x - w / 2;
        return {left, left + w, t.center.y - h / 2, t.center.y + h / 2};
    }

    // Measures every text the frame draws; `where` names the screen in what is reported.
    void look(const std::string& where) {
        const engine::DrawList list = d.eng->buildDrawList();
        const float viewH = 2 * list.orthographicSize;
        const float viewW = viewH * static_cast<float>(list.screenWidth) / static_cast<float>(list.screenHeight);
        const Box screen{list.cameraPosition.x - viewW / 2, list.cameraPosition.x + viewW / 2,
                         list.cameraPosition.y - viewH / 2, list.cameraPosition.y + viewH / 2};
        std::vector<std::pair<Box, int>> placed;  // each text's box and the index of the art under it
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const DrawItem& t = list.items[i];
            if (t.kind != DrawItem::Kind::Text || t.text.empty() || t.color.a < 0.05f) continue;
            float shrunk = 1;
            const Box box = textBox(t, shrunk);
            if (!box.overlaps(screen)) continue;  // another page, out of sight
            ++measured;
            auto say = [&](const std::string& what) {
                std::ostringstream s;
                s << where << ": \"" << t.text << "\" (" << box.width() << " units wide) " << what;
                faults.push_back(s.str());
            };
            if (!box.inside(screen, 0)) say("runs off the screen");
            if (shrunk < kLeastShrunk) {
                std::ostringstream s;
                s << "is drawn at " << std::lround(100 * shrunk) << "% of its size to fit the " << t.room
                  << " units the layout gives it";
                say(s.str());
            }
            // The art it is drawn on: the nearest piece behind it under its middle, not a backdrop.
            int under = -1;
            const float midX = (box.left + box.right) / 2;
            for (int j = static_cast<int>(i) - 1; j >= 0 && under < 0; --j) {
                const DrawItem& s = list.items[j];
                if (s.kind != DrawItem::Kind::Sprite || s.color.a < 0.3f || s.rotation != 0) continue;
                const Box art = spriteBox(s);
                if (art.width() >= 0.9f * viewW && art.top - art.bottom >= 0.9f * viewH) continue;
                if (midX >= art.left && midX <= art.right && t.center.y >= art.bottom && t.center.y <= art.top)
                    under = j;
            }
            if (under >= 0) {
                const Box art = spriteBox(list.items[under]);
                // The art's rim and shadow are no place for letters.
                const float inset = std::min(0.05f * std::min(art.width(), art.top - art.bottom), 0.08f);
                std::ostringstream s;
                s << "does not fit on \"" << list.items[under].sprite << "\" (" << art.width() - 2 * inset
                  << " units wide inside its rim)";
                if (!box.inside(art, inset)) say(s.str());
            }
            for (auto& [other, otherUnder] : placed)
                if (otherUnder == under && other.overlaps(box)) say("overlaps another text");
            placed.push_back({box, under});
        }
    }
    // Tries each of `texts` in a label and looks at the frame with each.
    void tryTexts(engine::TextLabel* label, const std::vector<std::string>& texts, const std::string& where) {
        ASSERT_TRUE(label) << where;
        const std::string kept = label->text;
        for (const std::string& text : texts) {
            label->text = text;
            look(where);
        }
        label->text = kept;
    }
    engine::TextLabel* labelNamed(const std::string& name, engine::GameObject* under = nullptr) {
        for (engine::GameObject* o : d.eng->sceneObjects())
            if (o->name == name && o->activeInHierarchy() && (!under || findIn(under, name) == o))
                if (auto* t = o->GetComponent<engine::TextLabel>()) return t;
        return nullptr;
    }
    void notices(const std::string& where) {
        for (const std::string& line :
             {Notice::StorePageFailed(), Notice::LockedLevel(98), tr("Recording saved"),
              Notice::LockedWorld(tr(game::kWorldNames[0])), Notice::LockedWorld(tr(game::kWorldNames[1]))}) {
            Notice::Show(line);
            d.frames(10);
            look(where + ", the line \"" + line + "\"");
        }
        d.seconds(2);
    }

    void menuScreens();
    void levelScreens();
    void classicScreens();
};

void Fit::menuScreens() {
    d.loadScene("Loading");
    d.seconds(1.5f);
    look("the splash");

    d.loadScene("HomeScene");
    d.seconds(1);
    look("the home menu");
    notices("the home menu");
    CataloguePanel::Open();
    d.frames(1);
    tryTexts(labelNamed("caption", CataloguePanel::Opened.get()), {tr("Loading games..."), tr("No games to show right now")},
             "the more-games panel");
    CataloguePanel::Opened->GetComponent<CataloguePanel>()->Close();

    d.loadScene("WorldSelect");
    d.frames(30);
    for (int w = 0; w < 3; ++w) {
        d.find("WorldTouch")->GetComponent<WorldTouch>()->ButtonBotSetting(w);
        look(std::string("the worlds, ") + game::kWorldNames[w]);
    }
    for (int w = 0; w < 3; ++w) {
        WorldData::world = w;
        d.loadScene("MapSelect");
        d.frames(30);
        look(std::string("the levels of ") + game::kWorldNames[w]);
    }
}

void Fit::levelScreens() {
    d.startLevel("t7_plain", 99, swapBoard());
    d.frames(60);
    look("a level's goal card");
    settle(d);
    auto* goal = labelNamed("goal");
    tryTexts(goal,
             {fill(trn("{n} tile to clear", "{n} tiles to clear", 63), {{"n", "63"}}),
              fill(trn("{n} tile to clear", "{n} tiles to clear", 1), {{"n", "1"}}), tr("Here comes the star!"),
              tr("The star is down!"), fill(trn("Bring the star down: {n} row", "Bring the star down: {n} rows", 8), {{"n", "8"}}),
              fill(trn("Bring the star down: {n} row", "Bring the star down: {n} rows", 1), {{"n", "1"}})},
             "the goal line");
    d.back();
    d.frames(3);
    look("a level paused");
    d.back();
    d.frames(3);
    menu()->Win();
    d.seconds(2);
    look("a level won");

    // A level with every element: the first two cards on its goal card, all four over the pause screen.
    d.startLevel("t33_every_element", 99);
    d.frames(90);
    look("a level's goal card with the cards of its new elements");
    settle(d);
    d.back();
    d.frames(3);
    d.find("ElementCards")->GetComponent<ElementCards>()->TogglePauseCards();
    d.frames(1);
    look("a level paused, its cards shown");
    d.back();
    d.frames(3);

    d.startLevel("t7_plain", 99, swapBoard());
    settle(d);
    MapLoader::time = 0.01f;
    d.frames(60);
    auto* lose = d.find("LoseUI");
    tryTexts(labelNamed("message", lose),
             {fill(trn("{n} tile was left to clear", "{n} tiles were left to clear", 63), {{"n", "63"}}),
              fill(trn("{n} tile was left to clear", "{n} tiles were left to clear", 1), {{"n", "1"}}),
              tr("The star was nearly down"),
              fill(trn("The star was {n} row from the bottom", "The star was {n} rows from the bottom", 8), {{"n", "8"}}),
              fill(trn("The star was {n} row from the bottom", "The star was {n} rows from the bottom", 1), {{"n", "1"}})},
             "a level lost");
}

void Fit::classicScreens() {
    d.startClassic(swapBoard());
    d.frames(60);
    look("classic mode's goal card");
    settle(d);
    tryTexts(labelNamed("goal"), {tr("Fill the bar to level up"), tr("Level up!")}, "classic mode's goal line");
    d.back();
    d.frames(3);
    tryTexts(labelNamed("level", d.find("PauseUI")), {fill(tr("Classic, level {level}"), {{"level", "999"}})},
             "classic mode paused");
    d.back();
    d.frames(3);
    removeAllMoves();
    touch()->removeSupportEffect(touch()->SupportObj);  // the hint found before is no move now
    d.seconds(8);
    ASSERT_TRUE(Menu::IsLose) << "classic mode did not end";
    tryTexts(labelNamed("message", d.find("LoseUI")), {fill(tr("You reached level {level}"), {{"level", "999"}})},
             "classic mode lost");
}

TEST_P(Fit, NoTextIsClippedOrRunsOverItsArt) {
    menuScreens();
    levelScreens();
    classicScreens();
    std::string all;
    for (const auto& f : faults) all += "  " + f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not fit:\n" << all;
    EXPECT_GT(measured, 200) << "the screens were not reached";
}

INSTANTIATE_TEST_SUITE_P(Languages, Fit,
                         ::testing::Combine(::testing::Values("en", "de", "es", "fr", "it", "pt_BR"),
                                            ::testing::Values(std::pair{480, 800}, std::pair{1080, 2520},
                                                              std::pair{768, 1024})),
                         [](const auto& info) {
                             const auto screen = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(screen.first) +
                                    "x" + std::to_string(screen.second);
                         });

}  // namespace
