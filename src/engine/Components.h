#pragma once
#include <map>
#include <string>

#include "GameObject.h"

namespace engine {

// A sprite is named after its entry in the sprite manifest; an empty name shows nothing.
struct Sprite {
    std::string name;
    Sprite() = default;
    Sprite(std::string n) : name(std::move(n)) {}
    Sprite(const char* n) : name(n) {}
    bool empty() const { return name.empty(); }
    bool operator==(const Sprite& o) const { return name == o.name; }
};

class SpriteDisplay : public ComponentT<SpriteDisplay> {
public:
    Sprite sprite;
    Color color;
    // Drawn size in world units, with the object's world scale (zero when there is no sprite).
    Vec2 drawnSize() const;
};

// On a parent: each of its children is drawn, with everything under it, only while the child's
// place lies inside this box (in the parent's units, edges included), so that what moves in from
// outside (jewels falling into a board) appears as it enters. Drawing only: the rest of the game
// sees the children as ever.
class ChildWindow : public ComponentT<ChildWindow> {
public:
    Vec2 min{-1e30f, -1e30f};
    Vec2 max{1e30f, 1e30f};
    bool holds(const Vec3& p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class BoxCollider : public ComponentT<BoxCollider> {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
};

struct AnimationClip;
class AnimationLibrary;

// A clip name and the clip data it was last found to mean.
struct ClipCache {
    std::string name;
    const AnimationClip* clip = nullptr;
    const AnimationLibrary* library = nullptr;
    unsigned generation = 0;
};

// Integer parameters ("state") that select procedural animations from the animation data.
// `controller` names the entry of the animation data that maps states to clips.
class Animator : public ComponentT<Animator> {
public:
    std::string controller;
    void SetInteger(const std::string& param, int value);
    int GetInteger(const std::string& param) const;
    void SetEnabled(bool value);
    bool isEnabled() const { return enabled; }
    // A looping clip plays on to the end of the round it is in and holds there, on the frame
    // it starts each round with, so that an idle motion comes to rest without a jump. A clip
    // that does not loop plays out as it would. A new state or re-enabling starts afresh.
    void Settle() { settling = true; }
    bool isSettling() const { return settling; }

    // Playback state, advanced in game time by the engine.
    std::string clip;     // clip now playing ("" for none)
    float clipTime = 0;   // seconds into it
    std::map<std::string, int> params;
    int spriteKeysDone = 0;  // sprite switches of the clip already applied
    void restart() { clipTime = 0; spriteKeysDone = 0; clip.clear(); dirty = true; settling = false; settleAt = -1; }
    bool dirty = true;    // the clip must be looked up again
    bool settling = false;
    float settleAt = -1;  // the clip time it comes to rest at (worked out on its first settling frame)
    ClipCache clipCache;
};

// Plays named clips of the animation data on its object.
class ClipPlayer : public ComponentT<ClipPlayer> {
public:
    void Play(const std::string& clipName);
    std::string clip;
    float clipTime = 0;
    int spriteKeysDone = 0;
    std::vector<std::string> played;  // every clip asked for, in order (for the dump and tests)
    ClipCache clipCache;
};

class TextLabel : public ComponentT<TextLabel> {
public:
    std::string text;
    float size = 0.4f;  // line height in the object's units
    Color color{1, 1, 1, 1};
    int align = 0;      // -1 left, 0 centre, 1 right
    bool bold = true;
    // The width the art leaves the text, in the object's units, where that is less than all of the
    // art it is drawn on (a panel's title plate between its studs); 0: all of it. A text wider than
    // its room is drawn smaller to fit (the text fit test holds every language to little of that).
    float room = 0;
};

// An audio player: one-shot clips that overlap, and one looping clip (the music) that can be muted.
class AudioSource : public ComponentT<AudioSource> {
public:
    std::string clip;      // the looping clip
    bool loop = true;
    float volume = 1.0f;
    void Play();
    void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);
    void SetMute(bool value);
    bool mute() const { return mute_; }
    bool isPlaying() const { return voice_ >= 0; }
    ~AudioSource() override;
    AudioSource() = default;
    AudioSource(const AudioSource& o)
        : ComponentT<AudioSource>(o), clip(o.clip), loop(o.loop),
          volume(o.volume), mute_(o.mute_) {}

private:
    bool mute_ = false;
    int voice_ = -1;
};

}  // namespace engine
