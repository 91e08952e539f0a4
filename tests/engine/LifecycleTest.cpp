// Scene objects, references, the behaviour lifecycle, templates, removal and scene loading.
#include <gtest/gtest.h>

#include "engine/Api.h"

using namespace engine;

namespace {

// Steps an engine by hand and checks what happened, and when. The Probe behaviours append their
// calls to the list g_log points to; the fixture sets it to its own log before a test and clears
// it afterwards, so a Probe can run only in between. The tests compare the complete log, so an
// extra call or a changed order fails as surely as a missing one. The rest look at object trees,
// references and scene names just before and just after a step.
std::vector<std::string>* g_log = nullptr;

class Probe : public BehaviourT<Probe> {
public:
    // The default tag lets a Probe be added first and named later, which works while its Awake is
    // still to come.
    explicit Probe(std::string t = "") : tag(std::move(t)) {}
    std::string tag;
    void Awake() override { g_log->push_back("awake " + tag); }
    void Start() override { g_log->push_back("start " + tag); }
    void Update() override { g_log->push_back("update " + tag); }
};

// Has references of two kinds, to objects and to a component, and hands them to the visitor by
// name; the test of template copies looks at where they point afterwards.
class Holder : public BehaviourT<Holder> {
public:
    Ref<GameObject> inner;
    Ref<GameObject> outer;
    Ref<SpriteDisplay> display;
    void describe(FieldVisitor& v) override {
        v.ref("inner", inner);
        v.ref("outer", outer);
        v.ref("display", display);
    }
};

struct LifecycleTest : ::testing::Test {
    std::vector<std::string> log;
    Engine eng;
    void SetUp() override { g_log = &log; }
    // Runs before the members are destroyed, so g_log is null while the engine goes down: a Probe
    // callback that logged during removal would crash.
    void TearDown() override { g_log = nullptr; }
};

TEST_F(LifecycleTest, SceneLoadAwakesAllBeforeAnyStartAndStartsBeforeFirstUpdate) {
    eng.registerScene("A", [](Engine& e) {
        for (auto tag : {"a", "b"}) {
            auto* o = e.createObject(tag);
            // Awake logs the tag set here after AddComponent returns, so the scene's behaviours
            // must not awake until the builder is done.
            o->AddComponent<Probe>()->tag = tag;
        }
        auto* hidden = e.createObject("hidden");
        hidden->AddComponent<Probe>()->tag = "hidden";
        // Switched off before the builder returns, so its Probe misses the round of awakes.
        hidden->SetActive(false);
    });
    eng.loadSceneNow("A");
    EXPECT_EQ(log, (std::vector<std::string>{"awake a", "awake b"}));
    eng.step(1 / 60.f);
    EXPECT_EQ(log, (std::vector<std::string>{"awake a", "awake b", "start a", "start b", "update a", "update b"}));

    // An object inactive in the scene is created and starts when first activated.
    log.clear();
    // Index 2 is the third object made. Awake runs inside SetActive(), Start waits for the next
    // step.
    eng.sceneObjects()[2]->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"awake hidden"}));
    eng.step(1 / 60.f);
    // The late Start still comes before the other objects' updates, not just before its own.
    EXPECT_EQ(log, (std::vector<std::string>{"awake hidden", "start hidden", "update a", "update b", "update hidden"}));
}

TEST_F(LifecycleTest, ObjectsMadeDuringAFrameAwakeAtOnceAndStartBeforeTheirFirstUpdate) {
    auto* o = eng.createObject("live");
    o->AddComponent<Probe>("live");  // an active object's behaviour awakes as it is added
    EXPECT_EQ(log, (std::vector<std::string>{"awake live"}));
    eng.step(1 / 60.f);
    EXPECT_EQ(log, (std::vector<std::string>{"awake live", "start live", "update live"}));
}

TEST_F(LifecycleTest, ReferenceIsEmptyRightAfterRemovalAndQueriesNoLongerSeeIt) {
    auto* parent = eng.createObject("parent");
    auto* child = eng.createObject("child", parent);
    Ref<GameObject> ref(child);
    Ref<GameObject> parentRef(parent);
    EXPECT_TRUE(ref);
    // Removing the parent takes the child with it, so both references turn empty in this call.
    eng.destroy(parent);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(parentRef);
    EXPECT_EQ(eng.find("child"), nullptr);
    EXPECT_TRUE(eng.sceneObjects().empty());
    eng.step(1 / 60.f);  // memory goes at the end of the frame
    // Two moments are told apart: the reference reads as empty at once, while the object's memory
    // lasts until the step ends.
    EXPECT_TRUE(ref.weakObject().expired());
}

TEST_F(LifecycleTest, RemovalFirstChildAtOnceShiftsChildren) {
    auto* cell = eng.createObject("cell");
    eng.createObject("marker", cell);
    eng.createObject("second", cell);
    // The next child moves to index 0 at once, so code that keeps removing GetChild(0) gets on
    // without waiting for a frame.
    eng.destroy(cell->GetChild(0));
    EXPECT_EQ(cell->childCount(), 1);
    EXPECT_EQ(cell->GetChild(0)->name, "second");
}

TEST_F(LifecycleTest, DelayedRemovalCountsGameTimeAndStandsStillAtTimeScaleZero) {
    auto* o = eng.createObject("fx");
    Ref<GameObject> ref(o);
    eng.destroy(o, 0.5f);
    // 29 steps of 1/60 s make about 0.483 s, short of the 0.5 asked for. The hundred steps at
    // scale 0 add nothing, and one more step at scale 1 reaches it.
    for (int i = 0; i < 29; ++i) eng.step(1 / 60.f);
    EXPECT_TRUE(ref);
    eng.timeScale = 0;
    for (int i = 0; i < 100; ++i) eng.step(1 / 60.f);
    EXPECT_TRUE(ref);
    eng.timeScale = 1;
    eng.step(1 / 60.f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, CopyOfTemplateIsNamedCloneAndInternalReferencesPointIntoTheCopy) {
    auto* outside = eng.createObject("outside");
    auto* tpl = eng.createTemplate("Jewel");
    auto* render = eng.createObject("Render", tpl);
    render->AddComponent<SpriteDisplay>()->sprite = "jewel_1";
    auto* h = tpl->AddComponent<Holder>();
    h->inner = render;
    h->outer = outside;
    h->display = render->GetComponent<SpriteDisplay>();
    EXPECT_EQ(eng.find("Jewel"), nullptr);  // a template is not in the scene

    auto* copy = eng.instantiate(tpl);
    EXPECT_EQ(copy->name, "Jewel(Clone)");
    EXPECT_EQ(copy->GetChild(0)->name, "Render");
    auto* ch = copy->GetComponent<Holder>();
    // References to objects inside the template are moved to their counterparts in the copy; the
    // one to "outside" has no counterpart and stays as it is.
    EXPECT_EQ(ch->inner.get(), copy->GetChild(0));
    EXPECT_EQ(ch->display.get(), copy->GetChild(0)->GetComponent<SpriteDisplay>());
    EXPECT_EQ(ch->outer.get(), outside);
    EXPECT_EQ(h->inner.get(), render);  // the template keeps its own

    // Changing the template changes the copies made afterwards.
    render->GetComponent<SpriteDisplay>()->sprite = "jewel_2";
    // The second argument is the parent the copy is placed under.
    auto* copy2 = eng.instantiate(tpl, outside);
    EXPECT_EQ(copy2->GetChild(0)->GetComponent<SpriteDisplay>()->sprite.name, "jewel_2");
    // The earlier copy has its own sprite value and does not follow the template.
    EXPECT_EQ(copy->GetChild(0)->GetComponent<SpriteDisplay>()->sprite.name, "jewel_1");
    EXPECT_EQ(copy2->parent(), outside);
}

TEST_F(LifecycleTest, SceneLoadRequestedMidFrameHappensAtTheEndAndKeepsSurvivors) {
    eng.registerScene("A", [](Engine& e) { e.createObject("fromA"); });
    eng.registerScene("B", [](Engine& e) { e.createObject("fromB"); });
    eng.loadSceneNow("A");
    auto* keeper = eng.createObject("keeper");
    eng.keepOnLoad(keeper);
    int told = 0;
    auto* listener = eng.createObject("listener");
    auto* probe = listener->AddComponent<Probe>();
    eng.keepOnLoad(listener);
    eng.addSceneLoadedListener(probe, [&] { ++told; });

    // Just a request: the old scene and its name stay until the step ends, so code later in the
    // same frame can still use its objects.
    eng.loadScene("B");
    EXPECT_NE(eng.find("fromA"), nullptr);  // not yet
    EXPECT_EQ(eng.sceneName(), "A");
    eng.step(1 / 60.f);
    EXPECT_EQ(eng.sceneName(), "B");
    EXPECT_EQ(eng.find("fromA"), nullptr);
    EXPECT_NE(eng.find("fromB"), nullptr);
    EXPECT_NE(eng.find("keeper"), nullptr);
    // Scene "A" was loaded before the listener was added, so the one call is for "B".
    EXPECT_EQ(told, 1);

    // A scene that is not in the build: reported, and the current scene goes on.
    eng.loadScene("Nowhere");
    eng.step(1 / 60.f);
    EXPECT_EQ(eng.sceneName(), "B");
    EXPECT_NE(eng.find("fromB"), nullptr);
    ASSERT_FALSE(eng.logLines.empty());
    EXPECT_NE(eng.logLines.back().find("\"Nowhere\""), std::string::npos);
}

TEST_F(LifecycleTest, WorldTransformComposesParents) {
    auto* root = eng.createObject("root");
    root->localPosition = {1, 2, -1};
    root->localScale = {2, 2, 1};
    auto* child = eng.createObject("child", root);
    child->localPosition = {0.5f, 1, -0.5f};
    // The parent's scale applies to the offset before its position is added: x = 1 + 2 * 0.5 = 2,
    // y = 2 + 2 * 1 = 4, z = -1 + 1 * -0.5 = -1.5.
    Vec3 w = child->worldPosition();
    EXPECT_FLOAT_EQ(w.x, 2);
    EXPECT_FLOAT_EQ(w.y, 4);
    EXPECT_FLOAT_EQ(w.z, -1.5f);
    // The same sum backwards: x = (0 - 1) / 2 = -0.5 and y = (0 - 2) / 2 = -1.
    child->SetWorldPosition({0, 0, 0});
    EXPECT_FLOAT_EQ(child->localPosition.x, -0.5f);
    EXPECT_FLOAT_EQ(child->localPosition.y, -1);
}

TEST_F(LifecycleTest, FindChildByNameAndIndex) {
    auto* p = eng.createObject("p");
    eng.createObject("a", p);
    eng.createObject("b", p);
    EXPECT_EQ(p->childCount(), 2);
    EXPECT_EQ(p->FindChild("b"), p->GetChild(1));
    EXPECT_EQ(p->FindChild("c"), nullptr);
    // An index past the end gives null, as an unknown name does.
    EXPECT_EQ(p->GetChild(5), nullptr);
    EXPECT_EQ(eng.find("b")->path(), "p/b");
}

}  // namespace
