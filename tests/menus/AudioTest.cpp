// Music and sound: one player of each for the whole run, the ten effects by clip index, sound off
// dropping effects, and the stored switches applied to a play started from the command line.
#include <gtest/gtest.h>

#include "input/TouchTestBoard.h"
#include "menus/Music.h"

using namespace t7;

namespace {

int countNamed(PlayDriver& d, const std::string& name) {
    int n = 0;
    for (auto* o : d.eng->sceneObjects())
        if (o->name == name && !o->removed()) ++n;
    return n;
}

TEST(Audio, OnePlayerOfEachSurvivesSceneLoads) {
    resetPlayStatics();
    PlayDriver d(1);
    d.startLevel("t7_plain");
    d.frames(2);
    Sound* sound = Sound::sound.get();
    Music* music = Music::music.get();
    ASSERT_TRUE(sound && music);
    EXPECT_EQ(countNamed(d, "Sound"), 1);

    for (int load = 0; load < 2; ++load) {
        engine::SceneManager::LoadScene("PlayScene");
        d.frames(2);
        EXPECT_EQ(Sound::sound.get(), sound) << "the first player stays";
        EXPECT_EQ(Music::music.get(), music);
        EXPECT_EQ(countNamed(d, "Sound"), 1) << "the scene's own copy removed itself";
        EXPECT_EQ(countNamed(d, "Music"), 1);
    }
    // The survivor still plays.
    d.takeSounds();
    sound->click();
    EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"click"});
}

TEST(Audio, EveryEffectPlaysItsOwnClipAndSoundOffDropsThem) {
    struct Effect {
        void (Sound::*op)();
        const char* name;
        int index;
    };
    const Effect effects[] = {
        {&Sound::jewelclr, "jewelclr", 0}, {&Sound::boom, "boom", 1},         {&Sound::bliz, "bliz", 2},
        {&Sound::elec, "elec", 3},         {&Sound::unSwap, "unSwap", 4},     {&Sound::icecash, "icecash", 5},
        {&Sound::lockcash, "lockcash", 6}, {&Sound::click, "click", 7},       {&Sound::pass, "pass", 8},
        {&Sound::fail, "fail", 9},         {&Sound::tick, "tick", 10},
        {&Sound::star, "star", 11},        {&Sound::locked, "locked", 12},
    };
    resetPlayStatics();
    PlayDriver d(1);
    d.startLevel("t7_plain");
    d.frames(2);
    Sound* s = Sound::sound.get();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->aclip.size(), 13u);
    for (bool on : {true, false}) {
        Sound::isSound = on;
        for (auto& e : effects) {
            SCOPED_TRACE(std::string(e.name) + (on ? " on" : " off"));
            d.takeSounds();
            d.eng->audioEvents.clear();
            (s->*e.op)();
            EXPECT_EQ(d.takeSounds(), std::vector<std::string>{e.name}) << "recorded either way";
            if (on) {
                ASSERT_EQ(d.eng->audioEvents.size(), 1u);
                EXPECT_EQ(d.eng->audioEvents[0].clip, s->aclip[e.index]);
                EXPECT_TRUE(d.eng->audioEvents[0].oneShot);
            } else {
                EXPECT_TRUE(d.eng->audioEvents.empty()) << "dropped, not queued";
            }
        }
    }
    // Turning sound on again plays nothing that was dropped.
    Sound::isSound = true;
    d.eng->audioEvents.clear();
    d.frames(2);
    EXPECT_TRUE(d.eng->audioEvents.empty());
    // Two effects in one frame both sound.
    s->boom();
    s->elec();
    ASSERT_EQ(d.eng->audioEvents.size(), 2u);
    EXPECT_EQ(d.eng->audioEvents[0].frame, d.eng->audioEvents[1].frame);
}

// A play started straight from the command line applies the stored switches, unless the home
// scene has already done so in this run.
TEST(Audio, DirectLaunchAppliesTheStoredSwitches) {
    struct Case {
        const char* name;
        const char* music;  // nullptr: not stored
        const char* sound;
        bool homeDidIt;
        bool muted, soundOn;
    };
    const Case cases[] = {
        {"nothing stored", nullptr, nullptr, false, false, true},
        {"both off", "OFF", "OFF", false, true, false},
        {"music off only", "OFF", "ON", false, true, true},
        {"anything but ON is off", "on", "yes", false, true, false},
        {"home already applied them", "OFF", "OFF", true, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetPlayStatics();
        PlayDriver d(1);
        if (c.music) engine::Settings::SetString("music", c.music);
        if (c.sound) engine::Settings::SetString("sound", c.sound);
        if (c.homeDidIt) {
            Sound::switchesApplied = true;
            Sound::isSound = true;
        }
        d.startLevel("t7_plain");
        d.frames(1);
        ASSERT_TRUE(Music::music);
        auto* source = Music::music->gameObject()->GetComponent<engine::AudioSource>();
        EXPECT_EQ(source->mute(), c.muted);
        EXPECT_EQ(Sound::isSound, c.soundOn);
        EXPECT_TRUE(Sound::switchesApplied);
        // A restart keeps what the player has, without reading the store again.
        engine::Settings::SetString("sound", c.soundOn ? "OFF" : "ON");
        engine::SceneManager::LoadScene("PlayScene");
        d.frames(2);
        EXPECT_EQ(Sound::isSound, c.soundOn);
    }
}

}  // namespace
