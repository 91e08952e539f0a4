/*
 * Keeps the scene tree and runs it frame by frame. step() takes in the clock and the input, then
 * runs starts, updates, routines, animations, removals, a requested scene load and the overlay
 * pass in that order; buildDrawList() turns the result into a flat, sorted list. The passes walk
 * cached lists of raw pointers that refreshLists() renews when they are stale, so a destroyed
 * object waits in graveyard_ until runRemovals(). Templates are kept outside these lists and are
 * not awoken. While building_ is set, Awake is held back until the whole scene stands.
 */
#include "Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "AnimationLibrary.h"
#include "Api.h"
#include "SpriteLibrary.h"
#include "Transform.h"
#include "WebRequest.h"

namespace engine {

namespace {

// The engine the facades reach. Engines may nest: each constructor keeps the one before it in
// previous_, and the destructor puts that back.
Engine* g_current = nullptr;
// Game time is a sum of frame steps, so ten steps of 0.1 may land a hair short of 1.0. Without
// this slack a wait or a delayed removal due then would take one frame more.
constexpr double kTimeEpsilon = 1e-6;

// Points references that lead inside a copied tree at the copies.
class RemapVisitor : public FieldVisitor {
public:
    // The map leads from the address of an original object or component to its copy: the object
    // that holds the copy and the copy's own address. It is kept by reference and must outlive the
    // visitor.
    explicit RemapVisitor(const std::unordered_map<void*, std::pair<std::weak_ptr<GameObject>, void*>>& map)
        : map_(map) {}
    void field(const char*, bool&) override {}
    void field(const char*, int&) override {}
    void field(const char*, std::uint8_t&) override {}
    void field(const char*, std::int64_t&) override {}
    void field(const char*, float&) override {}
    void field(const char*, std::string&) override {}
    void field(const char*, Vec2&) override {}
    void field(const char*, Vec3&) override {}
    void field(const char*, std::vector<Vec2>&) override {}
    void field(const char*, std::vector<int>&) override {}
    void grid(const char*, int*, int, int) override {}
    void ref(const char*, RefBase& r, int) override { remap(r); }
    void grid(const char*, RefBase* cells, int cols, int rows) override {
        for (int i = 0; i < cols * rows; ++i) remap(cells[i]);
    }
    bool refsOnly() const override { return true; }

private:
    void remap(RefBase& r) {
        // A target outside the copied tree is not in the map, so the copy goes on sharing it with
        // the original. An expired reference is left alone, because its old address may since have
        // been given to something in the tree.
        auto it = map_.find(r.rawPointer());
        if (it != map_.end() && !r.weakObject().expired()) r.rebind(it->second.first, it->second.second);
    }
    const std::unordered_map<void*, std::pair<std::weak_ptr<GameObject>, void*>>& map_;
};

struct PoseSource {
    const AnimationClip* clip = nullptr;
    float time = 0;
};

}  // namespace

// How one node is drawn, composed from its parent's entry. transforms_ holds these at the same
// indexes as nodes_.
struct VisualTransform {
    Affine m;
    Color tint{1, 1, 1, 1};
    bool hidden = false;  // outside its parent's window, or under something that is
};

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      rng_(config_.seed),
      audio_(std::make_unique<SilentAudio>()),
      settings_(std::make_unique<MemorySettings>()),
      ads_(std::make_unique<NoAds>()),
      translations_(std::make_unique<English>()),
      downloads_(std::make_unique<Downloads>()),
      sprites_(std::make_unique<SpriteLibrary>()),
      animations_(std::make_unique<AnimationLibrary>()) {
    previous_ = g_current;
    g_current = this;
    setOutputSize(config_.screenWidth, config_.screenHeight);
    const Size screen = fitScreen(output_.width, output_.height);
    screenWidth_ = screen.width;
    screenHeight_ = screen.height;
}

Engine::~Engine() {
    // A last write: what the store could not save yet gets one more try while the game's code, which
    // those changes run, still can.
    if (g_current == this) {
        // A destructor must not let an exception out, so a failing store is reported straight to
        // the error stream.
        try {
            settings_->atomically([] {});
        } catch (const std::exception& e) {
            std::cerr << "[error] settings: " << e.what() << "\n";
        }
    }
    // Suspended routines go before the objects, since the locals in their frames may refer to the
    // scene.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    listeners_.clear();
    roots_.clear();
    templates_.clear();
    graveyard_.clear();
    if (g_current == this) g_current = previous_;
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::hasCurrent() { return g_current != nullptr; }

void Engine::setAudio(std::unique_ptr<AudioDevice> a) {
    // Null stands for no sound, so audio_ can be used without a check. A new device takes over the
    // suspended state, or it would sound while the player is away.
    audio_ = a ? std::move(a) : std::make_unique<SilentAudio>();
    if (audioSuspended_) audio_->setSuspended(true);
}

// ---------------------------------------------------------------- objects

std::shared_ptr<GameObject> Engine::makeObject(const std::string& name) {
    auto obj = std::make_shared<GameObject>(name);
    obj->engine_ = this;
    obj->id_ = ++lastId_;
    return obj;
}

GameObject* Engine::createObject(const std::string& name, GameObject* parent) {
    auto obj = makeObject(name);
    GameObject* raw = obj.get();
    attachTo(std::move(obj), parent);
    return raw;
}

// A template starts as the root of a tree outside the scene; whatever is attached under it becomes
// a template too (see attachTo).
GameObject* Engine::createTemplate(const std::string& name) {
    auto obj = makeObject(name);
    obj->template_ = true;
    GameObject* raw = obj.get();
    templates_.push_back(std::move(obj));
    return raw;
}

// Takes the object out of the one list that owns it: its parent's children, the roots or the
// templates. That may drop the last owner, so callers hold a shared_ptr across the call.
void Engine::detach(GameObject* obj) {
    sceneChanged();
    auto eraseFrom = [obj](std::vector<std::shared_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [obj](auto& p) { return p.get() == obj; });
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    };
    if (obj->parent_) {
        eraseFrom(obj->parent_->children_);
        obj->parent_ = nullptr;
    } else if (!eraseFrom(roots_)) {
        eraseFrom(templates_);
    }
}

void Engine::attachTo(std::shared_ptr<GameObject> obj, GameObject* parent) {
    // Taken before the pointer is moved into its new list. The parameter itself keeps the object
    // alive while detach() drops the old owner.
    GameObject* raw = obj.get();
    detach(raw);  // from wherever it was; a new object is nowhere yet
    // Under a parent the whole subtree takes the parent's side, template or scene; without one it
    // stays what it was.
    bool asTemplate = parent ? parent->template_ : raw->template_;
    markTemplate(raw, asTemplate);
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else if (asTemplate) {
        templates_.push_back(std::move(obj));
    } else {
        roots_.push_back(std::move(obj));
    }
    sceneChanged();
    if (!building_ && !asTemplate && raw->activeInHierarchy()) awakeTree(raw);
}

void Engine::markTemplate(GameObject* root, bool asTemplate) {
    root->template_ = asTemplate;
    for (auto& c : root->children_) markTemplate(c.get(), asTemplate);
}

void Engine::awake(Behaviour* b) {
    // Set before the call, so that an Awake which activates or moves its own object does not get
    // awoken twice. The pending flag makes the next runStarts() look for it.
    b->awoken_ = true;
    startsPending_ = true;
    b->Awake();
}

void Engine::awakeTree(GameObject* obj) {
    if (!obj->activeInHierarchy() || obj->template_) return;
    // Collected first because Awake may add components and change the list being walked. Those
    // added meanwhile are awoken by notifyComponentAdded().
    std::vector<Behaviour*> pending;
    for (auto* b : obj->behaviours_)
        if (!b->awoken_) pending.push_back(b);
    for (auto* b : pending) {
        // An Awake that destroys its own object ends the walk here, and neither its other
        // behaviours nor its children are awoken.
        if (obj->removed_) return;
        awake(b);
    }
    auto children = obj->children_;  // Awake may add or remove children
    // The copied list keeps the children alive, but an Awake may have removed one or moved it
    // elsewhere, where attachTo() has dealt with it.
    for (auto& c : children)
        if (!c->removed_ && c->parent_ == obj) awakeTree(c.get());
}

void Engine::notifyActivated(GameObject* obj) {
    if (!building_) awakeTree(obj);
}

void Engine::notifyComponentAdded(GameObject* obj, Component* c) {
    if (obj->template_) return;
    sceneChanged();
    // During a scene build, or on an inactive object, the Awake comes later through awakeTree().
    if (!c->isKind(componentKind<Behaviour>()) || building_ || !obj->activeInHierarchy()) return;
    awake(static_cast<Behaviour*>(c));
}

GameObject* Engine::instantiate(GameObject* original, GameObject* parent) {
    if (!original) return nullptr;
    // Copying takes two passes: first the tree is cloned and each original entered in this map,
    // then the references of the clones are turned to the copies. One pass would not do, as a
    // reference may lead to an object copied later.
    std::unordered_map<void*, std::pair<std::weak_ptr<GameObject>, void*>> map;
    std::vector<Component*> copied;
    std::function<std::shared_ptr<GameObject>(GameObject*, bool)> copyTree = [&](GameObject* src, bool root) {
        auto dst = makeObject(root ? src->name + "(Clone)" : src->name);
        dst->localPosition = src->localPosition;
        dst->localScale = src->localScale;
        dst->localRotation = src->localRotation;
        dst->active_ = src->active_;
        map[src] = {dst, dst.get()};
        for (auto& c : src->components_) {
            auto cc = c->clone();
            if (cc->isKind(componentKind<Behaviour>())) {
                auto* b = static_cast<Behaviour*>(cc.get());
                // The clone is a plain copy of the fields, flags included. Left set, they would
                // keep the copy of a running behaviour from getting its own Awake and Start.
                b->awoken_ = false;
                b->started_ = false;
            }
            map[c.get()] = {dst, cc.get()};
            copied.push_back(cc.get());
            dst->adopt(std::move(cc));
        }
        for (auto& ch : src->children_) {
            auto cch = copyTree(ch.get(), false);
            cch->parent_ = dst.get();
            dst->children_.push_back(std::move(cch));
        }
        return dst;
    };
    auto copy = copyTree(original, true);
    RemapVisitor remap(map);
    // Runs on the clones, so the references of the originals stay as they are.
    for (auto* c : copied) c->describe(remap);
    GameObject* raw = copy.get();
    // A copy belongs to the scene, even when the original is a template, unless it is made
    // inside a template.
    const bool asTemplate = parent && parent->template_;
    markTemplate(raw, asTemplate);
    if (asTemplate) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(copy));
        return raw;
    }
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(copy));
    } else {
        roots_.push_back(std::move(copy));
    }
    sceneChanged();
    // Comes last, when the copy has its place in the tree and its references are mended, so Awake
    // sees a finished object.
    if (!building_ && raw->activeInHierarchy()) awakeTree(raw);
    return raw;
}

void Engine::destroy(GameObject* obj, float delay) {
    if (!obj || obj->removed_) return;
    if (delay > 0) {
        // Held weakly and timed in game time: a waiting removal does not keep the object alive,
        // and it does not come due while timeScale is 0.
        delayed_.push_back({obj->weak_from_this(), gameTime_ + delay});
        return;
    }
    // detach() drops the owning pointer, so this one carries the object into the graveyard.
    // Running passes and callers up the stack may still hold raw pointers to it until
    // runRemovals().
    auto keep = obj->shared_from_this();
    obj->markRemoved();
    detach(obj);
    graveyard_.push_back(std::move(keep));
}

void Engine::keepOnLoad(GameObject* obj) {
    if (!obj || obj->template_) return;
    // A scene load decides root by root, so the object has to become a root to be spared. Its
    // children stay with it.
    if (obj->parent_) attachTo(obj->shared_from_this(), nullptr);
    obj->survives_ = true;
}

void Engine::collect(GameObject* obj, std::vector<GameObject*>& out) const {
    out.push_back(obj);
    for (auto& c : obj->children_) collect(c.get(), out);
}

std::vector<GameObject*> Engine::sceneObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_) collect(r.get(), out);
    return out;
}

std::vector<GameObject*> Engine::templateObjects() const {
    std::vector<GameObject*> out;
    for (auto& t : templates_) collect(t.get(), out);
    return out;
}

namespace {
// The first active object in scene order for which `match` holds; inactive subtrees are skipped.
// A walk of the tree rather than of the frame lists, so it may be used in the middle of a pass.
template <class Match>
GameObject* firstActive(const std::vector<std::shared_ptr<GameObject>>& list, const Match& match) {
    // Depth first, a parent before its children and siblings in order. An inactive object hides
    // everything under it.
    for (auto& o : list) {
        if (!o->activeSelf() || o->removed()) continue;
        if (match(o.get())) return o.get();
        if (auto* found = firstActive(o->children(), match)) return found;
    }
    return nullptr;
}
}  // namespace

GameObject* Engine::find(std::string_view name) const {
    return firstActive(roots_, [name](GameObject* o) { return o->name == name; });
}

void Engine::refreshLists() const {
    // The lists are a cache, so a const method may renew them. Nothing is done until listsStale_
    // is set.
    if (!listsStale_) return;
    listsStale_ = false;
    startsPending_ = true;  // an object that came back into the scene may not have started yet
    nodes_.clear();
    behaviours_.clear();
    animated_.clear();
    auto walk = [this](auto& self, GameObject* o, int parent) -> void {
        if (!o->active_ || o->removed_) return;
        int index = static_cast<int>(nodes_.size());
        // The parent's index is stored with the node and is smaller than the node's own, which
        // lets buildDrawList() compose transforms in one pass.
        nodes_.push_back({o, parent});
        behaviours_.insert(behaviours_.end(), o->behaviours_.begin(), o->behaviours_.end());
        if (o->animator_ || o->clipPlayer_) animated_.push_back(o);
        for (auto& c : o->children_) self(self, c.get(), index);
    };
    for (auto& r : roots_) walk(walk, r.get(), -1);
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

void Engine::loadScene(const std::string& name) {
    // A scene that is not in this build is reported and the current one goes on: a button that
    // leads nowhere yet must not end the game.
    if (!hasScene(name)) {
        Log::Error("no scene named \"" + name + "\" in this build; staying in \"" + sceneName_ + "\"");
        return;
    }
    // Only noted here; step() loads it after the passes, so the scene is not replaced under the
    // behaviour that asked. With two requests in a frame the last one wins.
    pendingScene_ = name;
}

// Loads at once and throws for an unknown name, where loadScene() logs and goes on. Not for use
// from inside a pass.
void Engine::loadSceneNow(const std::string& name) { doSceneLoad(name); }

void Engine::addSceneLoadedListener(Behaviour* owner, std::function<void()> fn) {
    listeners_.push_back({Ref<Behaviour>(owner), std::move(fn)});
}

void Engine::doSceneLoad(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) throw std::runtime_error("no scene named \"" + name + "\"");
    // The new scene is laid out for the output as it is now.
    const Size screen = fitScreen(output_.width, output_.height);
    screenWidth_ = screen.width;
    screenHeight_ = screen.height;
    // A copy, because destroy() takes each root out of roots_ while the loop runs.
    auto roots = roots_;
    for (auto& r : roots)
        if (!r->survives_) destroy(r.get());
    auto templates = templates_;
    // Templates belong to the scene that made them and go with it; survives_ is not asked here.
    for (auto& t : templates) destroy(t.get());
    sceneName_ = name;
    // While the builder runs no Awake is called, so a behaviour awoken below can find any object
    // of the scene, whatever order they were made in.
    building_ = true;
    try {
        it->second(*this);
    } catch (...) {
        // Left set after a throw, the flag would keep every object made later from being awoken.
        building_ = false;
        throw;
    }
    building_ = false;
    auto built = roots_;
    for (auto& r : built)
        if (!r->removed_) awakeTree(r.get());
    // Copied because a listener may add another, which could move the list. Survivors' listeners
    // run here too, after the new scene's Awakes.
    auto listeners = listeners_;
    for (auto& l : listeners)
        if (l.owner) l.fn();
}

// ---------------------------------------------------------------- screen, camera, physics, random

void Engine::setOutputSize(int width, int height) {
    if (width > 0 && height > 0) output_ = {width, height};
}

Engine::Size Engine::fitScreen(int outputWidth, int outputHeight) const {
    // With no usable output, a minimised window for example, the present size stays.
    if (outputWidth <= 0 || outputHeight <= 0) return {screenWidth_, screenHeight_};
    const float w = static_cast<float>(outputWidth), h = static_cast<float>(outputHeight);
    // Height over width. With a minAspect of 1.5, an output of 1600 x 900 has 0.5625 and is
    // narrowed to 600 x 900; with a maxAspect of 2, one of 400 x 1000 has 2.5 and is cut to 400 x
    // 800.
    const float ratio = h / w;
    // A hair of slack, so that 768 x 1024 counts as 4:3 whatever the rounding.
    constexpr float kSlack = 1e-4f;
    if (config_.minAspect > 0 && ratio < config_.minAspect - kSlack)
        return {std::max(1, std::min(outputWidth, static_cast<int>(std::lround(h / config_.minAspect)))), outputHeight};
    if (config_.maxAspect > 0 && ratio > config_.maxAspect + kSlack)
        return {outputWidth, std::max(1, std::min(outputHeight, static_cast<int>(std::lround(w * config_.maxAspect))))};
    return {outputWidth, outputHeight};
}

Vec3 Engine::screenToWorld(const Vec3& px) const {
    // Pixels per world unit: the view is twice orthographicSize high. At 480 x 800 with size 5
    // that is 80, so pixel (320, 400) lies one unit right of the camera. Pixel y runs down and
    // world y up, hence the swapped subtraction.
    float ppu = screenHeight() / (2.0f * orthographicSize);
    return {cameraPosition.x + (px.x - screenWidth() / 2.0f) / ppu,
            cameraPosition.y + (screenHeight() / 2.0f - px.y) / ppu, px.z};
}

Vec3 Engine::worldToScreen(const Vec3& w) const {
    float ppu = screenHeight() / (2.0f * orthographicSize);
    return {(w.x - cameraPosition.x) * ppu + screenWidth() / 2.0f,
            screenHeight() / 2.0f - (w.y - cameraPosition.y) * ppu, w.z};
}

GameObject* Engine::overlapPoint(const Vec2& p) const {
    GameObject* best = nullptr;
    float bestZ = std::numeric_limits<float>::infinity();
    // Used as a plain walk: the function answers false each time, so no object ends it and the
    // nearest box, the one with the lowest z, is found.
    firstActive(roots_, [&](GameObject* o) {
        auto* box = o->collider_;
        if (!box || !box->enabled) return false;
        Vec3 centre = o->TransformPoint({box->offset.x, box->offset.y, 0});
        Vec3 s = o->worldScale();
        // Half sizes, without sign, since a mirrored object has a negative scale. The box is
        // tested upright, whatever the object's rotation.
        float hw = std::fabs(box->size.x * s.x) / 2, hh = std::fabs(box->size.y * s.y) / 2;
        if (std::fabs(p.x - centre.x) > hw || std::fabs(p.y - centre.y) > hh) return false;
        if (centre.z <= bestZ) {  // ties go to the later object, which is drawn on top
            bestZ = centre.z;
            best = o;
        }
        return false;
    });
    return best;
}

int Engine::randomRange(int a, int b) {
    // `b` itself is not drawn, so Range(0, 3) gives 0, 1 or 2; an empty or reversed range gives
    // `a`.
    if (b <= a) return a;
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // The largest multiple of the range within 2^32. For a range of 6 it is 4294967292, and the
    // few values from there on are drawn again; a bare remainder would favour the small results.
    // The 64-bit sums keep a range across all of int from overflowing.
    const std::uint64_t limit = (std::uint64_t(1) << 32) / range * range;
    std::uint64_t r;
    do {
        r = rng_();
    } while (r >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(r % range));
}

void Engine::showNotice(const std::string& text, float seconds) {
    noticeText_ = text;
    noticeLeft_ = noticeSeconds_ = seconds;
}

void Engine::addNotice(std::vector<DrawItem>& items) const {
    if (noticeText_.empty()) return;
    // It comes in over a tenth of a second and fades over its last third of a second.
    const float alpha = std::clamp(std::min((noticeSeconds_ - noticeLeft_) / 0.1f, noticeLeft_ / 0.35f), 0.0f, 1.0f);
    const NoticeLook& look = noticeLook_;
    // Without a plate, or with one the sprite library does not know, the text is shown alone.
    if (const SpriteInfo* plate = look.plate.empty() ? nullptr : sprites_->find(look.plate)) {
        DrawItem it;
        it.sprite = look.plate;
        it.center = look.at;
        it.size = {plate->size.x * look.scale, plate->size.y * look.scale};
        it.color.a = alpha;
        items.push_back(std::move(it));
    }
    DrawItem line;
    line.kind = DrawItem::Kind::Text;
    line.text = noticeText_;
    line.center = look.at;
    line.size = {0, look.textSize * look.scale};
    line.color = look.text;
    line.color.a *= alpha;
    items.push_back(std::move(line));
}

void Engine::overlayTexture(float x, float y, float w, float h, const std::string& sprite) {
    // The colour and depth are copied as they are now, so changing them later affects only what is
    // drawn after.
    overlay_.push_back({sprite, x, y, w, h, overlayColor, overlayDepth});
}

// ---------------------------------------------------------------- the frame

void Engine::adoptRoutine(Behaviour* owner, Routine routine) {
    // Calling a routine already ran it to its first wait, so one that never waits arrives here
    // finished and is not scheduled.
    if (routine.done()) {
        auto h = routine.release();
        if (h) {
            // Taken out before destroy(), because the promise lives in the frame that destroy()
            // frees.
            auto err = h.promise().error;
            h.destroy();
            if (err) std::rethrow_exception(err);
        }
        return;
    }
    routines_.push_back({Ref<Behaviour>(owner), routine.release()});
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& e = Engine::current();
    h.promise().resumeAt = e.gameTime() + seconds;
    // runRoutines() wants a later frame than this, so even a wait of 0 seconds gives way until the
    // next one.
    h.promise().suspendedFrame = e.frame();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& e = Engine::current();
    // A negative time is always past, so the frame number alone decides; secondsToNextWait()
    // leaves such routines out.
    h.promise().resumeAt = -1;
    h.promise().suspendedFrame = e.frame();
}

double Engine::secondsToNextWait() const {
    double soonest = std::numeric_limits<double>::infinity();
    // At timeScale 0 game time stands still and no wait ends, so the answer is infinity. Otherwise
    // game seconds become real ones: 1 second left at timeScale 0.5 takes 2.
    if (!(timeScale > 0)) return soonest;
    for (const ScheduledRoutine& r : routines_)
        if (r.handle && r.handle.promise().resumeAt >= 0)
            soonest = std::min(soonest, std::max(0.0, r.handle.promise().resumeAt - gameTime_) / timeScale);
    return soonest;
}

void Engine::runStarts() {
    refreshLists();
    if (!startsPending_) return;
    // Cleared before the loop, so that an Awake or a skipped behaviour can set it again for the
    // next frame.
    startsPending_ = false;
    // Starts may change the scene; the list is made anew only at the next pass, and the objects
    // of the list stay in memory until the end of the frame.
    for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b->started_ || !b->awoken_) continue;
        auto* o = b->gameObject();
        if (!b->enabled || o->removed_ || !o->activeInHierarchy()) {
            startsPending_ = true;  // a disabled behaviour starts once it is enabled
            continue;
        }
        // Set first, so Start is not run again if it throws or leads back here.
        b->started_ = true;
        b->Start();
    }
}

void Engine::runUpdates() {
    refreshLists();
    // The count is fixed at the start: what an Update creates has not started yet and waits for
    // the next frame.
    for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
        Behaviour* b = behaviours_[i];
        auto* o = b->gameObject();
        // Until the scene changes in this pass, everything in the list is known to be active.
        if (!b->started_ || !b->enabled || (listsStale_ && (o->removed_ || !o->activeInHierarchy()))) continue;
        b->Update();
    }
}

void Engine::runRoutines() {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        // The handle is copied and the entry reached by index, because a resumed routine may start
        // others and so move the vector. Those new ones suspended in this frame and are passed
        // over below.
        Routine::Handle h = routines_[i].handle;
        if (!h) continue;
        // The owner is gone, so the routine is dropped where it waits, without being resumed.
        if (!routines_[i].owner) {
            h.destroy();
            routines_[i].handle = {};
            continue;
        }
        auto& pr = h.promise();
        if (frame_ <= pr.suspendedFrame || gameTime_ + kTimeEpsilon < pr.resumeAt) continue;
        // A routine waiting on a flag goes on only once it reads true; the flag is then let go, so
        // it does not hold up a later wait.
        if (pr.until && !*pr.until) continue;
        pr.until = nullptr;
        h.resume();
        if (h.done()) {
            auto err = h.promise().error;
            h.destroy();
            // Emptied before any rethrow, so the list holds no dangling handle if the error leaves
            // this pass.
            routines_[i].handle = {};
            if (err) std::rethrow_exception(err);
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.handle; }),
                    routines_.end());
}

namespace {
template <class Player>
void advanceClip(Player& p, const AnimationClip* clip, float dt, SpriteDisplay* display) {
    // The time is not wrapped for a looping clip, which lets runAnimations() work out where its
    // present round ends.
    p.clipTime += dt;
    if (!clip) return;
    // A long frame may pass several switches at once; they are applied in order and the last one
    // stays.
    while (p.spriteKeysDone < static_cast<int>(clip->sprites.size()) &&
           clip->sprites[p.spriteKeysDone].first <= p.clipTime + 1e-6f) {
        if (display) display->sprite = Sprite(clip->sprites[p.spriteKeysDone].second);
        ++p.spriteKeysDone;
    }
}
}  // namespace

void Engine::runAnimations() {
    refreshLists();
    for (auto* o : animated_) {
        if (auto* an = o->animator_; an && an->enabled) {
            // The clip is chosen only after a restart or a changed parameter. An unknown
            // controller leaves the name empty, and nothing plays.
            if (an->dirty) {
                an->dirty = false;
                an->clip.clear();
                if (auto* ctl = animations_->controller(an->controller)) {
                    auto it = an->params.find("state");
                    an->clip = it != an->params.end() ? ctl->clipFor(it->second) : ctl->defaultClip;
                }
            }
            const AnimationClip* clip = animations_->clip(an->clip, an->clipCache);
            if (an->settling && clip && clip->loop && clip->duration > 0) {
                // Rounds end at whole multiples of the duration, where a loop is back at its start.
                if (an->settleAt < 0) an->settleAt = std::ceil(an->clipTime / clip->duration) * clip->duration;
                // The last step is shortened to end at settleAt; once there it is 0, so the clip
                // stands still without being disabled.
                advanceClip(*an, clip, std::clamp(an->settleAt - an->clipTime, 0.0f, deltaTime_), o->spriteDisplay_);
                if (an->clipTime >= an->settleAt - 1e-6f) an->clipTime = an->settleAt;
            } else {
                advanceClip(*an, clip, deltaTime_, o->spriteDisplay_);
            }
        }
        if (auto* cp = o->clipPlayer_; cp && cp->enabled && !cp->clip.empty())
            advanceClip(*cp, animations_->clip(cp->clip, cp->clipCache), deltaTime_, o->spriteDisplay_);
    }
}

void Engine::runRemovals() {
    // Gathered first and destroyed after, so delayed_ is not being walked while destroy() runs.
    std::vector<std::weak_ptr<GameObject>> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (gameTime_ + kTimeEpsilon >= it->at) {
            due.push_back(it->obj);
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& w : due)
        if (auto o = w.lock()) destroy(o.get());
    // Routines of removed owners end before their owners' memory goes.
    for (auto& r : routines_)
        if (r.handle && !r.owner) {
            r.handle.destroy();
            r.handle = {};
        }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.handle; }),
                    routines_.end());
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](auto& l) { return !l.owner; }),
                     listeners_.end());
    // The last act, once routines and listeners of removed owners are gone. From here on, raw
    // pointers to objects removed earlier are invalid.
    graveyard_.clear();
}

void Engine::step(float realDelta) {
    ++frame_;
    // Keys win when both are used in the same frame; with neither, the last answer stands, so a
    // resting mouse does not take over from a gamepad.
    if (input.keys || input.buttons) keysInUse_ = true;
    else if (input.pressed || input.pointer.x != lastPointer_.x || input.pointer.y != lastPointer_.y) keysInUse_ = false;
    lastPointer_ = input.pointer;
    setOutputSize(input.outputWidth, input.outputHeight);
    if (input.away != audioSuspended_) {
        audioSuspended_ = input.away;
        audio_->setSuspended(audioSuspended_);
    }
    // Each frame moves the average a fifth of the way: at 0.016, a frame of 0.036 makes it 0.020.
    // The first frame sets it outright, or it would climb slowly from zero.
    if (frame_ == 1 || smoothedUnscaled_ <= 0) smoothedUnscaled_ = realDelta;
    else smoothedUnscaled_ += (realDelta - smoothedUnscaled_) * 0.2f;
    unscaledDeltaTime_ = realDelta;
    // Counted in real time, so a notice also goes away while the game is paused by timeScale 0.
    if (!noticeText_.empty() && (noticeLeft_ -= realDelta) <= 0) noticeText_.clear();
    deltaTime_ = realDelta * timeScale;
    smoothDeltaTime_ = smoothedUnscaled_ * timeScale;
    gameTime_ += deltaTime_;

    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point& mark) {
        auto now = Clock::now();
        double spent = std::chrono::duration<double>(now - mark).count();
        mark = now;
        return spent;
    };
    auto mark = Clock::now();
    stepTimes_ = {};
    // Ahead of the game's passes, so whatever it delivers is there for this frame's starts,
    // updates and routines.
    downloads_->collect(*sprites_);
    runStarts();
    runUpdates();
    stepTimes_.update = since(mark);
    runRoutines();
    stepTimes_.routines = since(mark);
    runAnimations();
    stepTimes_.animation = since(mark);
    runRemovals();
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        // Cleared before the load, so that an Awake of the new scene may ask for yet another,
        // which the next frame loads.
        pendingScene_.clear();
        // The removals are counted as update time, so the load is measured alone.
        stepTimes_.update += since(mark);
        doSceneLoad(name);
        stepTimes_.load = since(mark);
    }
    overlay_.clear();
    refreshLists();
    // started_ shuts out behaviours made since runStarts(), those of a scene just loaded among
    // them; they draw from the next frame on.
    for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i)
        if (Behaviour* b = behaviours_[i]; b->started_ && b->enabled && !b->gameObject()->removed_) b->OnOverlay();
    stepTimes_.update += since(mark);

    // These tell what happened in one frame and would repeat if kept. The pointer's place and
    // whether it is held carry over.
    input.pressed = false;
    input.released = false;
    input.back = false;
    input.focusLost = false;
    input.keys = input.buttons = 0;
}

// ---------------------------------------------------------------- drawing

namespace {
// An Animator and a ClipPlayer on the same object act together: offsets and rotations add, scales
// and tints multiply, so 1.2 and 0.5 give a scale of 0.6.
Pose poseOf(Animator* an, ClipPlayer* cp, const AnimationLibrary& lib) {
    Pose p;
    auto merge = [&p](const Pose& q) {
        p.offset = p.offset + q.offset;
        p.scale = {p.scale.x * q.scale.x, p.scale.y * q.scale.y};
        p.rotation += q.rotation;
        p.tint = {p.tint.r * q.tint.r, p.tint.g * q.tint.g, p.tint.b * q.tint.b, p.tint.a * q.tint.a};
    };
    if (an && an->enabled && !an->clip.empty())
        if (auto* c = lib.clip(an->clip, an->clipCache)) merge(c->evaluate(an->clipTime));
    if (cp && cp->enabled && !cp->clip.empty())
        if (auto* c = lib.clip(cp->clip, cp->clipCache)) merge(c->evaluate(cp->clipTime));
    return p;
}
Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

DrawList Engine::buildDrawList() const {
    DrawList out;
    out.cameraPosition = cameraPosition;
    out.orthographicSize = orthographicSize;
    out.screenWidth = screenWidth();
    out.screenHeight = screenHeight();

    // Parents come before their children in the node list, so one pass composes the transforms.
    refreshLists();
    transforms_.resize(nodes_.size());
    std::vector<DrawItem> items;
    std::vector<DrawKey> keys;
    items.reserve(drawKeys_.size());  // about as many as last time
    keys.reserve(drawKeys_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        GameObject* o = node.obj;
        const bool animated = o->animator_ || o->clipPlayer_;
        Pose pose = animated ? poseOf(o->animator_, o->clipPlayer_, *animations_) : Pose{};
        Vec3 pos{o->localPosition.x + pose.offset.x, o->localPosition.y + pose.offset.y, o->localPosition.z};
        Vec3 scale{o->localScale.x * pose.scale.x, o->localScale.y * pose.scale.y, o->localScale.z};
        VisualTransform& vt = transforms_[i];
        // Already worked out in this pass, since a parent's index is lower. A root starts from the
        // default transform.
        const VisualTransform parent = node.parent >= 0 ? transforms_[node.parent] : VisualTransform{};
        vt.m = parent.m * Affine::local(pos, scale, o->localRotation + pose.rotation);
        vt.tint = mul(parent.tint, pose.tint);
        const ChildWindow* window = node.parent >= 0 ? nodes_[node.parent].obj->childWindow_ : nullptr;
        // Tested with the object's own position, without the pose, so an animation does not make
        // it flicker at the window's edge. Hidden passes on to everything below.
        vt.hidden = parent.hidden || (window && !window->holds(o->localPosition));
        if (vt.hidden) continue;
        const SpriteDisplay* sd = o->spriteDisplay_;
        const TextLabel* tl = o->textLabel_;
        const bool showsSprite = sd && sd->enabled && !sd->sprite.empty();
        const bool showsText = tl && tl->enabled && !tl->text.empty();
        if (!showsSprite && !showsText) continue;
        Vec3 centre = vt.m.apply({0, 0, 0});
        if (showsSprite) {
            // A sprite name the library does not know draws nothing.
            if (auto* info = sprites_->find(sd->sprite.name)) {
                DrawItem it;
                it.kind = DrawItem::Kind::Sprite;
                it.sprite = sd->sprite.name;
                it.center = centre.xy();
                // The scale keeps its sign here, which flips the picture; for text below only its
                // magnitude counts, so labels on mirrored objects stay readable.
                it.size = {info->size.x * vt.m.scaleX(), info->size.y * vt.m.scaleY()};
                it.rotation = vt.m.rotationDeg();
                it.color = mul(sd->color, vt.tint);
                // Twice the node index for a sprite, one more for a text: the numbers tell the two
                // apart and place a label after the sprite of its own object.
                keys.push_back({static_cast<std::uint32_t>(i * 2), centre.z});
                items.push_back(std::move(it));
            }
        }
        if (showsText) {
            DrawItem it;
            it.kind = DrawItem::Kind::Text;
            it.text = tl->text;
            it.center = centre.xy();
            it.size = {0, tl->size * std::fabs(vt.m.scaleY())};
            it.color = mul(tl->color, vt.tint);
            it.align = tl->align;
            it.bold = tl->bold;
            it.room = tl->room * std::fabs(vt.m.scaleX());
            keys.push_back({static_cast<std::uint32_t>(i * 2 + 1), centre.z});
            items.push_back(std::move(it));
        }
    }
    // Far (high z) first; equal depths keep scene order, so later objects cover earlier ones. The
    // order is worked out again only when the items or their depths differ from the last list.
    if (keys != drawKeys_) {
        drawOrder_.resize(keys.size());
        for (std::uint32_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i] = i;
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                         [&keys](std::uint32_t a, std::uint32_t b) { return keys[a].z > keys[b].z; });
        drawKeys_ = std::move(keys);
    }
    out.items.reserve(items.size());
    for (std::uint32_t i : drawOrder_) out.items.push_back(std::move(items[i]));
    // Added after sorting, so the notice covers the whole scene whatever the depths.
    addNotice(out.items);
    out.overlay = overlay_;
    // Higher depth first, so lower ones come out in front; equal depths keep the order they were
    // drawn in.
    std::stable_sort(out.overlay.begin(), out.overlay.end(), [](auto& a, auto& b) { return a.depth > b.depth; });
    return out;
}

}  // namespace engine
