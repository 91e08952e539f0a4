// Every text the game shows goes through the lookup and has its entry in the template
// (po/lodestar.pot): the game is played through every screen and state with a catalogue that marks
// each text of the template as translated, and every text shown must come out marked, whole.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "catalogue/CataloguePanel.h"
#include "catalogue/LoadJsonFromUrl.h"
#include "input/TouchTestBoard.h"
#include "menus/Menumove.h"
#include "play/Menu.h"
#include "progress/ProgressTestData.h"
#include "support/PoFile.h"

using namespace t7;

namespace {

const char* const kOpen = "\u27e6";   // ⟦
const char* const kClose = "\u27e7";  // ⟧

// The template's texts, each "translated" as itself between marks; texts it lacks come out bare.
class MarkedTranslations : public engine::Translations {
public:
    explicit MarkedTranslations(std::set<std::string> texts) : texts_(std::move(texts)) {}
    const std::string& language() const override { return language_; }
    const char* text(const char* english) override { return mark(english); }
    const char* plural(const char* singular, const char* plural, unsigned long n) override {
        return texts_.count(singular) ? mark(n == 1 ? singular : plural, true) : n == 1 ? singular : plural;
    }

private:
    const char* mark(const char* english, bool known = false) {
        if (!known && !texts_.count(english)) return english;
        return kept_.insert(std::string(kOpen) + english + kClose).first->c_str();
    }
    std::set<std::string> texts_;
    std::set<std::string> kept_;
    std::string language_ = "qps";
};

// Names are no texts to translate: the game's and its maker's.
bool exempt(const std::string& text) {
    if (text == "Lodestar" || text == "Lodestar Games") return true;
    return text.find_first_not_of("0123456789/ -") == std::string::npos;  // numbers, counts, empty
}

// Whether a text is one translation, whole: marked from its start to its end. Texts filled into its
// placeholders may be translations of their own ("Win level 99 of [Dawn Meadow] to open"); two
// translations side by side, or one with words around it, are no translation of the whole.
bool wholeLookup(const std::string& text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, kOpen) == 0) ++depth;
        else if (text.compare(i, 3, kClose) == 0 && --depth == 0) return i + 3 == text.size();
        else if (depth == 0) return false;
    }
    return false;
}

struct ShownTexts : ::testing::Test {
    PlayDriver d;
    std::set<std::string> seen, marked;
    std::vector<std::string> bare;

    void SetUp() override {
        resetPlayStatics();
        progress_test::resetProgressStatics();
        std::string error;
        std::set<std::string> texts;
        for (const auto& e : lodestar_tests::readPoFile(std::string(LODESTAR_SOURCE_PO) + "/lodestar.pot", error))
            if (!e.msgid.empty()) texts.insert(e.msgid);
        ASSERT_FALSE(texts.empty()) << error;
        d.eng->setTranslations(std::make_unique<MarkedTranslations>(texts));
    }
    // Every text on the scene's objects, active or not, on the templates and in the notice line.
    void look(const std::string& where) {
        std::vector<std::string> texts{d.eng->noticeText()};
        for (auto list : {d.eng->sceneObjects(), d.eng->templateObjects()})
            for (engine::GameObject* o : list)
                if (auto* t = o->GetComponent<engine::TextLabel>()) texts.push_back(t->text);
        for (const std::string& text : texts) {
            const bool marked = wholeLookup(text);
            if (marked) this->marked.insert(text);
            else if (!exempt(text) && seen.insert(text).second) bare.push_back(where + ": \"" + text + "\"");
        }
    }
    void tapObject(engine::GameObject* o) {
        ASSERT_TRUE(o);
        auto p = pixelOf(o);
        d.press(p.x, p.y);
        d.frames(1);
        d.release(p.x, p.y);
        d.frames(2);
    }

    void menuScreens();
    void levelScreens();
    void classicScreens();
};

void ShownTexts::menuScreens() {
    d.loadScene("Loading");
    d.frames(30);
    look("the splash");

    d.loadScene("HomeScene");
    d.seconds(1);
    look("the home menu");
    d.find("Menu")->GetComponent<Menumove>()->ButtonAction("rate");  // no browser here: it says so
    d.frames(1);
    look("the home menu, no store page");
    CataloguePanel::Open();
    d.frames(1);
    look("the more-games panel, loading");
    auto* loader = CataloguePanel::Opened->GetComponent<LoadJsonFromUrl>();
    loader->Processjson("{}");
    loader->finished = true;
    d.frames(1);
    look("the more-games panel, empty");

    d.loadScene("WorldSelect");
    d.frames(10);
    look("the worlds");
    for (const char* world : {"World2", "World3"}) {
        tapObject(findIn(d.find("WorldStrip"), world)->FindChild("cover"));
        look(std::string("the worlds, locked ") + world);
    }
    d.loadScene("MapSelect");
    d.frames(10);
    look("the levels");
    for (auto* o : d.eng->sceneObjects())
        if (o->name == "locked" && o->activeInHierarchy()) {
            tapObject(o);
            break;
        }
    look("the levels, a locked one");
}

// A level: the goal card and banner, the goal line all the way to the star, the end screens.
void ShownTexts::levelScreens() {
    d.startLevel("t7_plain", 1, swapBoard());
    d.frames(60);
    look("a level's start");
    settle(d);
    look("a level in play");
    d.back();
    d.frames(2);
    look("a level paused");
    d.back();
    d.frames(2);
    MapLoader::CellNotEmpty = 1;
    d.frames(1);
    look("a level, one tile left");
    MapLoader::Starwin = true;
    d.frames(1);
    look("a level, the star to come");
    menu()->Win();
    d.frames(90);
    look("a level won");
    d.startLevel("t7_plain", 1, swapBoard());
    settle(d);
    removeAllMoves();
    touch()->removeSupportEffect(touch()->SupportObj);  // the hint found before is no move now
    d.seconds(8);
    look("a level with no move left");
    MapLoader::time = 0.01f;
    d.frames(60);
    look("a level lost");
}

void ShownTexts::classicScreens() {
    d.startClassic(swapBoard());
    d.frames(60);
    look("classic mode's start");
    settle(d);
    d.back();
    d.frames(2);
    look("classic mode paused");
    d.back();
    d.frames(2);
    removeAllMoves();
    touch()->removeSupportEffect(touch()->SupportObj);  // the hint found before is no move now
    d.seconds(8);
    look("classic mode lost");
}

TEST_F(ShownTexts, EveryTextShownIsTheTemplatesThroughTheLookup) {
    progress_test::storeProgress();
    menuScreens();
    levelScreens();
    classicScreens();
    std::string all;
    for (const auto& b : bare) all += "  " + b + "\n";
    EXPECT_TRUE(bare.empty()) << "texts shown without the lookup, or missing from po/lodestar.pot "
                                 "(tools/i18n/update-pot.sh makes it):\n"
                              << all;
    EXPECT_GE(marked.size(), 30u) << "the run did not reach the screens it should have";
}

}  // namespace
