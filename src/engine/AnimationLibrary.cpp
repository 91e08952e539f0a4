/*
 * Turns the JSON animation data into clips and controllers, and turns a clip plus a time into a
 * pose. Once load has filled the two maps, the path leads from a controller and a state number to
 * a clip name (clipFor), from the name to an AnimationClip (clip), and from there to a Pose
 * (evaluate). Problems in the data come back from load as error strings, and entries read before a
 * problem stay usable.
 */
#include "AnimationLibrary.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

namespace {

// Needs keys in ascending time order, which load ensures. Times before the first key or after the
// last hold that key's value, and a track without keys reads as 0.
float sampleTrack(const std::vector<std::pair<float, float>>& keys, float t, bool smooth) {
    if (keys.empty()) return 0;
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        // The first key at or after t ends the segment. Two keys at the same time make a jump:
        // with (0,0), (1,10), (1,20), (2,20), time 1 still gives 10 and anything just after it
        // gives 20.
        if (t <= keys[i].first) {
            auto [t0, v0] = keys[i - 1];
            auto [t1, v1] = keys[i];
            float span = t1 - t0;
            float u = span > 0 ? (t - t0) / span : 1.0f;
            // Eases in and out while keeping both ends: 0 stays 0, 1 stays 1, and 0.25 becomes
            // 0.0625 * 2.5 = 0.156.
            if (smooth) u = u * u * (3 - 2 * u);
            return v0 + (v1 - v0) * u;
        }
    }
    return keys.back().second;
}

}  // namespace

// With a duration of 2, a looping clip maps 5 to 1 and exactly 2 back to 0. Other clips keep their
// time, so sampleTrack holds the last key once they are over.
float AnimationClip::wrap(float t) const {
    if (loop && duration > 0) return std::fmod(t, duration);
    return t;
}

Pose AnimationClip::evaluate(float t) const {
    Pose p;
    float u = wrap(t);
    for (auto& [name, keys] : tracks) {
        float v = sampleTrack(keys, u, smooth);
        if (name == "x") p.offset.x = v;
        else if (name == "y") p.offset.y = v;
        else if (name == "scale") { p.scale.x *= v; p.scale.y *= v; }
        else if (name == "scaleX") p.scale.x *= v;
        else if (name == "scaleY") p.scale.y *= v;
        else if (name == "rotation") p.rotation = v;
        else if (name == "alpha") p.tint.a = v;
        else if (name == "r") p.tint.r = v;
        else if (name == "g") p.tint.g = v;
        else if (name == "b") p.tint.b = v;
    }
    return p;
}

const std::string& AnimationController::clipFor(int state) const {
    auto it = states.find(state);
    return it != states.end() ? it->second : defaultClip;
}

std::vector<std::string> AnimationLibrary::load(const std::string& resourcesDir) {
    // Raised before anything can fail, so even a load that returns early makes every ClipCache
    // look its clip up again.
    ++generation_;
    std::vector<std::string> errors;
    const std::string path = resourcesDir + "/Animations/animations.json";
    std::ifstream in(path);
    if (!in) {
        errors.push_back(path + ": cannot open the animation data");
        return errors;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        errors.push_back(path + ": not valid JSON: " + e.what());
        return errors;
    }
    auto readClip = [&](const std::string& name, const nlohmann::json& j) {
        AnimationClip c;
        // value() falls back only when the key is absent; a value of the wrong type throws and is
        // caught around the loops below.
        c.duration = j.value("duration", 0.0f);
        c.loop = j.value("loop", false);
        c.smooth = j.value("ease", std::string("linear")) == "smooth";
        if (j.contains("tracks") && j["tracks"].is_object()) {
            for (auto& [track, keys] : j["tracks"].items()) {
                std::vector<std::pair<float, float>> list;
                for (auto& k : keys)
                    if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number())
                        list.emplace_back(k[0].get<float>(), k[1].get<float>());
                    else
                        errors.push_back(path + ": clip \"" + name + "\" track \"" + track +
                                         "\": a key must be [time, value]");
                // Stable, so keys that share a time keep their file order, which decides the
                // direction of a jump in sampleTrack.
                std::stable_sort(list.begin(), list.end(),
                                 [](auto& a, auto& b) { return a.first < b.first; });
                c.tracks[track] = std::move(list);
            }
        }
        if (j.contains("sprites") && j["sprites"].is_array()) {
            for (auto& k : j["sprites"])
                if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_string())
                    c.sprites.emplace_back(k[0].get<float>(), k[1].get<std::string>());
                else
                    errors.push_back(path + ": clip \"" + name + "\": a sprite key must be [time, \"name\"]");
        }
        clips_[name] = std::move(c);
    };
    // An exception here ends the reading of all remaining clips and controllers, but those already
    // stored are kept.
    try {
        if (doc.contains("clips"))
            for (auto& [name, j] : doc["clips"].items()) readClip(name, j);
        if (doc.contains("controllers")) {
            for (auto& [name, j] : doc["controllers"].items()) {
                AnimationController ctl;
                if (j.contains("states"))
                    for (auto& [state, clipName] : j["states"].items()) {
                        if (!clipName.is_string()) continue;
                        // A state key that is no number costs only that state; without this inner
                        // try the outer one would drop everything after it.
                        try {
                            ctl.states[std::stoi(state)] = clipName.get<std::string>();
                        } catch (const std::exception&) {
                            errors.push_back(path + ": controller \"" + name + "\": state \"" + state +
                                             "\" is not an integer");
                        }
                    }
                if (j.contains("default") && j["default"].is_string()) ctl.defaultClip = j["default"].get<std::string>();
                controllers_[name] = std::move(ctl);
            }
        }
    } catch (const std::exception& e) {
        errors.push_back(path + ": " + e.what());
    }
    // Runs after both maps are filled. A missing clip is reported but the controller stays, and an
    // empty name is accepted as meaning no clip.
    for (auto& [name, ctl] : controllers_) {
        for (auto& [state, clipName] : ctl.states)
            if (!clipName.empty() && !clips_.count(clipName))
                errors.push_back(path + ": controller \"" + name + "\" names a missing clip \"" + clipName + "\"");
        if (!ctl.defaultClip.empty() && !clips_.count(ctl.defaultClip))
            errors.push_back(path + ": controller \"" + name + "\" names a missing clip \"" + ctl.defaultClip + "\"");
    }
    return errors;
}

const AnimationClip* AnimationLibrary::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

// A name that was not found is remembered too, as nullptr, so it is not searched for every frame
// either. A fresh cache has no library and therefore misses on its first use.
const AnimationClip* AnimationLibrary::clip(const std::string& name, ClipCache& cache) const {
    if (cache.library != this || cache.generation != generation_ || cache.name != name) {
        cache.library = this;
        cache.generation = generation_;
        cache.name = name;
        cache.clip = clip(name);
    }
    return cache.clip;
}

const AnimationController* AnimationLibrary::controller(const std::string& name) const {
    auto it = controllers_.find(name);
    return it == controllers_.end() ? nullptr : &it->second;
}

}  // namespace engine
