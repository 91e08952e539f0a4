/*
 * Holds the component logic that needs the engine or resets playback state. Animator and
 * ClipPlayer only record what to play and from when; AudioSource drives an audio voice directly.
 */
#include "Components.h"

#include <cmath>

#include "Engine.h"
#include "SpriteLibrary.h"

namespace engine {

Vec2 SpriteDisplay::drawnSize() const {
    if (sprite.empty() || !gameObject()) return {0, 0};
    const SpriteInfo* info = Engine::current().sprites().find(sprite.name);
    if (!info) return {0, 0};
    Vec3 s = gameObject()->worldScale();
    // Absolute values, since a negative scale mirrors the sprite: width 2 at scale -3 is 6.
    return {std::fabs(info->size.x * s.x), std::fabs(info->size.y * s.y)};
}

void Animator::SetInteger(const std::string& param, int value) {
    auto it = params.find(param);
    if (it != params.end() && it->second == value) return;  // the same value keeps its clip going
    // A first set restarts even with 0, although GetInteger already read 0.
    params[param] = value;
    restart();
}

int Animator::GetInteger(const std::string& param) const {
    auto it = params.find(param);
    return it == params.end() ? 0 : it->second;
}

void Animator::SetEnabled(bool value) {
    if (value && !enabled) restart();
    enabled = value;
}

// Unlike SetInteger, asking for the same clip starts it over.
void ClipPlayer::Play(const std::string& clipName) {
    clip = clipName;
    clipTime = 0;
    spriteKeysDone = 0;
    played.push_back(clipName);
}

void AudioSource::Play() {
    if (clip.empty() || !Engine::hasCurrent()) return;
    auto& eng = Engine::current();
    // Otherwise the old loop would play on with nothing holding its number.
    if (voice_ >= 0) eng.audio().stop(voice_);
    voice_ = eng.audio().startLoop(clip, volume, loop);
    eng.audioEvents.push_back({eng.frame(), clip, false});
    // A new voice does not know of an earlier SetMute.
    if (mute_) eng.audio().setMuted(voice_, true);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    if (!Engine::hasCurrent()) return;
    auto& eng = Engine::current();
    eng.audioEvents.push_back({eng.frame(), clipName, true});
    eng.audio().playOneShot(clipName, volume * volumeScale);
}

void AudioSource::SetMute(bool value) {
    mute_ = value;
    if (voice_ >= 0 && Engine::hasCurrent()) Engine::current().audio().setMuted(voice_, value);
}

// The engine may already be gone at shutdown.
AudioSource::~AudioSource() {
    if (voice_ >= 0 && Engine::hasCurrent()) Engine::current().audio().stop(voice_);
}

}  // namespace engine
