// The hint timers: when the search runs and when the hint shows, the hint hidden while a jewel is
// selected, and a board without moves in level mode and in classic mode.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/StateDump.h"
#include "input/TouchTestBoard.h"

using namespace t7;

namespace {

constexpr int kHint = 101;

int framesUntil(PlayDriver& d, int limit, const std::function<bool()>& done) {
    for (int f = 1; f <= limit; ++f) {
        d.frames(1);
        if (done()) return f;
    }
    return -1;
}

bool pairShown(Touch* t) {
    return t->SupportObj[0] && t->SupportObj[1] && renderState(t->SupportObj[0].get()) == kHint &&
           renderState(t->SupportObj[1].get()) == kHint;
}

TEST(TouchHint, TimersStartAtFiveAndSevenAndAHalfSecondsOfRunningPlay) {
    resetPlayStatics();
    PlayDriver d(3);
    d.startLevel("t7_plain", 1, swapBoard());
    d.frames(1);
    EXPECT_FLOAT_EQ(Touch::supportTimeRp, 5.0f);
    EXPECT_FLOAT_EQ(Touch::supportTime, 7.5f);

    // On a still board with the bar running, set the timers as a play start does and count.
    settle(d);
    d.seconds(3.0f);
    ASSERT_TRUE(Menu::isRun);
    Touch* t = touch();
    t->removeSupportEffect(t->SupportObj);
    Touch::supportTimeRp = 5.0f;
    Touch::supportTime = 7.5f;
    const int found = framesUntil(d, 600, [&] { return static_cast<bool>(t->SupportObj[0]); });
    EXPECT_NEAR(found, 301, 1) << "the search runs once 5 s have passed";
    EXPECT_FALSE(pairShown(t));
    // The pair is the one move of the start position.
    EXPECT_EQ(t->SupportObj[0].get(), jewelObj(2, 0));
    EXPECT_EQ(t->SupportObj[1].get(), jewelObj(3, 0));
    const int shown = framesUntil(d, 600, [&] { return pairShown(t); });
    EXPECT_NEAR(found + shown, 451, 1) << "the hint shows after 7.5 s";
    EXPECT_TRUE(t->isSP);
}

TEST(TouchHint, HiddenWhileAJewelIsSelected) {
    resetPlayStatics();
    PlayDriver d(3);
    d.startLevel("t7_plain", 1, swapBoard());
    d.seconds(10.0f);
    Touch* t = touch();
    ASSERT_TRUE(pairShown(t));
    auto* a = t->SupportObj[0].get();
    auto* b = t->SupportObj[1].get();

    d.pressCell(5, 5);
    d.frames(1);
    EXPECT_EQ(renderState(a), 100);
    EXPECT_EQ(renderState(b), 100);
    // While the selection lasts no hint comes back and the show timer is held at 3 s.
    for (int i = 0; i < 300; ++i) {
        d.frames(1);
        ASSERT_NE(renderState(a), kHint);
        ASSERT_NE(renderState(b), kHint);
    }
    EXPECT_NEAR(Touch::supportTime, 3.0f, 0.02f);
    EXPECT_TRUE(t->ishold);
}

// The hint pair is in the state dump, as the ids of its two jewels.
TEST(TouchHint, ThePairIsInTheStateDump) {
    resetPlayStatics();
    PlayDriver d(3);
    d.startLevel("t7_plain", 1, swapBoard());
    d.seconds(10.0f);
    Touch* t = touch();
    ASSERT_TRUE(t->SupportObj[0] && t->SupportObj[1]);
    const auto dump = engine::dumpState(*d.eng);
    int seen = 0;
    for (const auto& o : dump["objects"])
        if (o["name"] == "Touch") {
            ++seen;
            ASSERT_TRUE(o["fields"].contains("SupportObj"));
            EXPECT_EQ(o["fields"]["SupportObj"],
                      nlohmann::json::array({t->SupportObj[0]->id(), t->SupportObj[1]->id()}));
        }
    EXPECT_EQ(seen, 1);
}

// ---------------------------------------------------------------- no move left

TEST(TouchNoMove, LevelModeShowsTheSignRebuildsTheBoardAndGivesInputBackASecondLater) {
    resetPlayStatics();
    PlayDriver d(5);
    d.startLevel("t7_plain", 1, swapBoard());
    d.seconds(8.0f);
    Touch* t = touch();
    t->removeSupportEffect(t->SupportObj);
    removeAllMoves();
    engine::Ref<engine::GameObject> old(jewelObj(3, 4));
    Touch::supportTimeRp = 0;
    d.frames(1);

    EXPECT_TRUE(Editor::down);
    EXPECT_FALSE(Menu::isRun);
    EXPECT_FLOAT_EQ(Touch::supportTimeRp, 5.0f);
    EXPECT_NE(d.find("NoMove(Clone)"), nullptr);
    EXPECT_FALSE(Menu::IsLose);
    const float timeLeft = MapLoader::time;

    d.seconds(2.5f - 2 * PlayDriver::kStep);
    EXPECT_NE(d.find("NoMove(Clone)"), nullptr);
    EXPECT_TRUE(old) << "the board is rebuilt only when the sign has gone";
    d.frames(4);
    EXPECT_EQ(d.find("NoMove(Clone)"), nullptr);
    EXPECT_FALSE(old);
    EXPECT_TRUE(Editor::down);

    d.seconds(1.0f - 4 * PlayDriver::kStep);
    EXPECT_TRUE(Editor::down);
    EXPECT_FALSE(Menu::isRun);
    EXPECT_FLOAT_EQ(MapLoader::time, timeLeft) << "the bar stands still meanwhile";
    d.frames(4);
    EXPECT_FALSE(Editor::down);
    EXPECT_TRUE(Menu::isRun);
    EXPECT_FALSE(heard(d.takeSounds(), "fail"));
}

// The hint pair found earlier stays while it is a move; once its run is gone (here a partner of
// the run changes kind; in play, a jewel beside it is destroyed or falls away) the search runs
// again, and a board that has no move left is seen to have none.
TEST(TouchNoMove, AHintThatIsNoLongerAMoveIsSearchedAgain) {
    resetPlayStatics();
    PlayDriver d(5);
    d.startLevel("t7_plain", 1, swapBoard());
    d.seconds(11.0f);
    Touch* t = touch();
    ASSERT_EQ(t->SupportObj[0].get(), jewelObj(2, 0));
    d.seconds(1.0f);
    EXPECT_EQ(t->SupportObj[0].get(), jewelObj(2, 0)) << "a pair that is still a move stays";
    EXPECT_EQ(d.find("NoMove(Clone)"), nullptr);

    removeAllMoves();  // the pair's jewels stay where they are
    d.frames(2);
    EXPECT_FALSE(t->SupportObj[0]);
    EXPECT_NE(d.find("NoMove(Clone)"), nullptr);
}

TEST(TouchNoMove, ClassicModeEndsThePlayOnce) {
    resetPlayStatics();
    PlayDriver d(5);
    d.startClassic(swapBoard());
    d.seconds(8.0f);
    Touch* t = touch();
    t->removeSupportEffect(t->SupportObj);
    removeAllMoves();
    d.takeSounds();
    Touch::supportTimeRp = 0;
    d.frames(1);

    EXPECT_TRUE(Menu::IsLose);
    EXPECT_TRUE(d.find("LoseUI") != nullptr);
    EXPECT_EQ(d.find("PlayingUI"), nullptr) << "the in-play interface is hidden";
    EXPECT_EQ(d.find("NoMove(Clone)"), nullptr);
    // No search runs behind the lose screen; the loss is taken once.
    d.seconds(2.0f);
    EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"fail"});
}

// Jewels still on their way may yet make a move: only a still board is judged to have none.
TEST(TouchNoMove, ABoardInMotionIsNotJudgedToHaveNoMove) {
    resetPlayStatics();
    PlayDriver d(5);
    d.startClassic(swapBoard());
    d.seconds(8.0f);
    Touch* t = touch();
    t->removeSupportEffect(t->SupportObj);
    removeAllMoves();
    Jewel* moving = jewelAt(3, 4);
    moving->isMove = true;
    Touch::supportTimeRp = 0;
    d.frames(30);
    EXPECT_FALSE(Menu::IsLose);
    moving->isMove = false;
    d.frames(1);
    EXPECT_TRUE(Menu::IsLose);
}

// classiclose: the best classic score only grows.
TEST(TouchNoMove, ClassicLossKeepsTheBestScore) {
    struct Case {
        const char* stored;
        std::int64_t score;
        const char* after;
    };
    const Case cases[] = {{"900", 1200, "1200"}, {"1500", 1200, "1500"}, {nullptr, 40, "40"}};
    resetPlayStatics();
    PlayDriver d(5);
    d.startClassic();
    d.seconds(6.0f);
    for (auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        if (c.stored)
            engine::Settings::SetString("ClassicHightScore", c.stored);
        else
            engine::Settings::DeleteKey("ClassicHightScore");
        MapLoader::score = c.score;
        d.takeSounds();
        touch()->classiclose();
        EXPECT_EQ(engine::Settings::GetString("ClassicHightScore", "0"), c.after);
        EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"fail"});
        EXPECT_NE(d.find("LoseUI"), nullptr);
        EXPECT_EQ(d.find("PlayingUI"), nullptr);
    }
}

}  // namespace
