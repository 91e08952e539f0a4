/*
 * Walks the engine's state in two ways: into a JSON document for reading and into a 64-bit number
 * for comparing. Both walks hand a FieldVisitor to the describe functions of classes and
 * behaviours, so a field described there reaches both results. Transforms and built-in components
 * are instead listed by hand, once in stateHash and once in dumpState, so a new one has to be
 * added to both. stateHash leaves the recorded lists alone, while dumpState empties them, so a
 * second dump straight after the first can differ.
 */
#include "StateDump.h"

#include "AnimationLibrary.h"
#include "Api.h"
#include "WebRequest.h"

namespace engine {

namespace {

nlohmann::json vec(const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }
nlohmann::json vec(const Vec2& v) { return nlohmann::json::array({v.x, v.y}); }

// An empty reference becomes null. Writing the id in place of the object keeps two objects that
// refer to each other from recursing.
nlohmann::json refJson(const RefBase& r) {
    auto* o = r.object();
    if (!o) return nullptr;
    return o->id();
}

class JsonVisitor : public FieldVisitor {
public:
    explicit JsonVisitor(nlohmann::json& out) : out_(out) {}
    void field(const char* n, bool& v) override { out_[n] = v; }
    void field(const char* n, int& v) override { out_[n] = v; }
    void field(const char* n, std::uint8_t& v) override { out_[n] = static_cast<int>(v); }
    void field(const char* n, std::int64_t& v) override { out_[n] = v; }
    void field(const char* n, float& v) override { out_[n] = v; }
    void field(const char* n, std::string& v) override { out_[n] = v; }
    void field(const char* n, Vec2& v) override { out_[n] = vec(v); }
    void field(const char* n, Vec3& v) override { out_[n] = vec(v); }
    void field(const char* n, std::vector<Vec2>& v) override {
        auto a = nlohmann::json::array();
        for (auto& e : v) a.push_back(vec(e));
        out_[n] = a;
    }
    void field(const char* n, std::vector<int>& v) override { out_[n] = v; }
    // A list of references is a list of ids, in order.
    void ref(const char* n, RefBase& r, int index) override {
        // A negative index marks a single reference. In a list the index is not used as a
        // position: ids are appended in call order, so elements must be visited from first to
        // last.
        if (index < 0) {
            out_[n] = refJson(r);
        } else {
            if (!out_.contains(n)) out_[n] = nlohmann::json::array();
            out_[n].push_back(refJson(r));
        }
    }
    void grid(const char* n, int* cells, int cols, int rows) override {
        auto a = nlohmann::json::array();
        // Cells lie column after column: with 4 rows, column 2 row 1 is at 2 * 4 + 1 = 9. The
        // output keeps that shape, an outer array of columns.
        for (int x = 0; x < cols; ++x) {
            auto col = nlohmann::json::array();
            for (int y = 0; y < rows; ++y) col.push_back(cells[x * rows + y]);
            a.push_back(col);
        }
        out_[n] = a;
    }
    void grid(const char* n, RefBase* cells, int cols, int rows) override {
        auto a = nlohmann::json::array();
        for (int x = 0; x < cols; ++x) {
            auto col = nlohmann::json::array();
            for (int y = 0; y < rows; ++y) col.push_back(refJson(cells[x * rows + y]));
            a.push_back(col);
        }
        out_[n] = a;
    }

private:
    nlohmann::json& out_;
};

// FNV-1a over the same values the dump writes; floats by their bits, so equal means identical.
class HashVisitor : public FieldVisitor {
public:
    std::uint64_t value = 14695981039346656037ull;

    void bytes(const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) value = (value ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void raw(const T& v) {
        // Hashes the value's memory as it lies, so T must be a plain type without padding or
        // pointers. 0.0 and -0.0 count as different.
        bytes(&v, sizeof v);
    }
    void text(const std::string& s) {
        // The length goes first so that neighbouring texts stay apart: "ab" then "c" differs from
        // "a" then "bc", though the letters run together the same.
        raw(s.size());
        bytes(s.data(), s.size());
    }
    void vec(const Vec3& v) {
        raw(v.x);
        raw(v.y);
        raw(v.z);
    }
    void name(const char* n) { text(n); }
    void refId(const RefBase& r) {
        auto* o = r.object();
        // No object is fed in as 0 instead of being skipped, so clearing a reference still shows.
        raw(o ? o->id() : 0);
    }

    void field(const char* n, bool& v) override { name(n), raw(v); }
    void field(const char* n, int& v) override { name(n), raw(v); }
    void field(const char* n, std::uint8_t& v) override { name(n), raw(v); }
    void field(const char* n, std::int64_t& v) override { name(n), raw(v); }
    void field(const char* n, float& v) override { name(n), raw(v); }
    void field(const char* n, std::string& v) override { name(n), text(v); }
    void field(const char* n, Vec2& v) override { name(n), raw(v.x), raw(v.y); }
    void field(const char* n, Vec3& v) override { name(n), vec(v); }
    void field(const char* n, std::vector<Vec2>& v) override {
        name(n);
        raw(v.size());
        for (auto& e : v) raw(e.x), raw(e.y);
    }
    void field(const char* n, std::vector<int>& v) override {
        name(n);
        raw(v.size());
        if (!v.empty()) bytes(v.data(), v.size() * sizeof(int));
    }
    void ref(const char* n, RefBase& r, int index) override { name(n), raw(index), refId(r); }
    void grid(const char* n, int* cells, int cols, int rows) override {
        name(n);
        bytes(cells, sizeof(int) * static_cast<std::size_t>(cols * rows));
    }
    void grid(const char* n, RefBase* cells, int cols, int rows) override {
        name(n);
        for (int i = 0; i < cols * rows; ++i) refId(cells[i]);
    }
};

}  // namespace

// The sequence of values is part of the fingerprint: adding, dropping or moving one changes the
// number for the same state, and checks in earlier recordings no longer match. The download count,
// path and world position appear in the dump only, and of the clips played just their number goes
// in here.
std::uint64_t stateHash(Engine& engine) {
    HashVisitor h;
    h.raw(engine.frame());
    h.raw(engine.gameTime());
    h.raw(engine.timeScale);
    h.text(engine.sceneName());
    h.raw(engine.screenWidth());
    h.raw(engine.screenHeight());
    for (auto& [cls, describe] : StaticFields::all()) {
        h.text(cls);
        describe(h);
    }
    for (auto* o : engine.sceneObjects()) {
        h.raw(o->id());
        h.raw(o->parent() ? o->parent()->id() : 0);
        h.text(o->name);
        h.raw(o->activeInHierarchy());
        h.vec(o->localPosition);
        h.vec(o->localScale);
        if (auto* sd = o->GetComponent<SpriteDisplay>()) h.text(sd->sprite.name), h.raw(sd->enabled);
        if (auto* box = o->GetComponent<BoxCollider>()) h.raw(box->enabled);
        if (auto* an = o->GetComponent<Animator>())
            h.raw(an->enabled), h.raw(an->GetInteger("state")), h.text(an->clip);
        if (auto* cp = o->GetComponent<ClipPlayer>()) h.raw(cp->played.size());
        if (auto* tl = o->GetComponent<TextLabel>()) h.text(tl->text);
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->describe(h);
    }
    return h.value;
}

nlohmann::json describeFields(const std::function<void(FieldVisitor&)>& describe) {
    // Starts as an object, so that a describe that visits nothing gives {} and not null.
    nlohmann::json out = nlohmann::json::object();
    JsonVisitor v(out);
    describe(v);
    return out;
}

nlohmann::json dumpState(Engine& engine) {
    nlohmann::json doc;
    doc["frame"] = engine.frame();
    doc["gameTime"] = engine.gameTime();
    doc["timeScale"] = engine.timeScale;
    doc["scene"] = engine.sceneName();
    doc["downloads"] = engine.downloads().sent();
    doc["screen"] = {engine.screenWidth(), engine.screenHeight()};

    nlohmann::json statics = nlohmann::json::object();
    for (auto& [cls, describe] : StaticFields::all()) {
        nlohmann::json fields = describeFields(describe);
        for (auto& [k, v] : fields.items()) statics[cls + "." + k] = v;
    }
    doc["statics"] = statics;

    nlohmann::json objects = nlohmann::json::array();
    for (auto* o : engine.sceneObjects()) {
        nlohmann::json j;
        j["id"] = o->id();
        j["parent"] = o->parent() ? nlohmann::json(o->parent()->id()) : nlohmann::json(nullptr);
        j["name"] = o->name;
        j["path"] = o->path();
        j["active"] = o->activeInHierarchy();
        j["pos"] = vec(o->localPosition);
        j["scale"] = vec(o->localScale);
        j["world"] = vec(o->worldPosition());
        auto* sd = o->GetComponent<SpriteDisplay>();
        // Null stands for no display as well as for a display without a sprite; spriteEnabled
        // tells the two apart, being null only for the first.
        j["sprite"] = sd && !sd->sprite.empty() ? nlohmann::json(sd->sprite.name) : nlohmann::json(nullptr);
        j["spriteEnabled"] = sd ? nlohmann::json(sd->enabled) : nlohmann::json(nullptr);
        auto* box = o->GetComponent<BoxCollider>();
        j["collider"] = box ? nlohmann::json(box->enabled) : nlohmann::json(nullptr);
        if (auto* an = o->GetComponent<Animator>())
            j["animator"] = {{"enabled", an->enabled}, {"state", an->GetInteger("state")}, {"clip", an->clip}};
        else
            j["animator"] = nullptr;
        // Unlike the entries around it, clips is left out altogether when there is no ClipPlayer.
        if (auto* cp = o->GetComponent<ClipPlayer>()) j["clips"] = cp->played;
        auto* tl = o->GetComponent<TextLabel>();
        j["text"] = tl ? nlohmann::json(tl->text) : nlohmann::json(nullptr);
        nlohmann::json fields = nlohmann::json::object();
        for (auto* b : o->behaviours()) {
            nlohmann::json f = nlohmann::json::object();
            // Each behaviour fills an object of its own first. Written straight into fields, a
            // second one would overwrite equal names and append to the first one's reference
            // lists.
            JsonVisitor v(f);
            b->describe(v);
            for (auto& [k, val] : f.items()) {
                // The first behaviour with a field keeps the bare name and a later one gets its
                // type in front: if two have speed and the second is a Mover, the keys are speed
                // and Mover.speed.
                std::string key = fields.contains(k) ? b->typeName() + "." + k : k;
                fields[key] = val;
            }
        }
        j["fields"] = fields;
        objects.push_back(std::move(j));
    }
    doc["objects"] = objects;

    auto& lists = DumpLog::lists();
    doc["sounds"] = lists["sounds"];
    // These lists sit beside the fixed keys, so one named like a fixed key, such as frame, would
    // replace it.
    for (auto& [name, entries] : lists)
        if (name != "sounds") doc[name] = entries;
    // Has to follow the copying above. The names stay, so the next dump shows these lists as empty
    // instead of leaving them out.
    for (auto& [name, entries] : lists) entries.clear();
    return doc;
}

}  // namespace engine
