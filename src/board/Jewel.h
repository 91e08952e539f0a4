#pragma once
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"

// One jewel: its place on the board, how it moves and falls, and how it is processed and destroyed.
class Jewel : public engine::BehaviourT<Jewel> {
public:
    engine::Vec2 PosMap{-1, -1};
    int type = 0;
    int PowerUp = 0;
    float X = -1;
    float Y = -1;
    float baseY = -1;
    bool isMove = false;
    bool isDestroy = false;
    std::vector<engine::Vec2> listX;
    std::vector<engine::Vec2> listY;
    int x = 0, y = 0;
    bool isSound = false;
    float droptime = 0.45f;
    float BonusTime = 22;
    std::vector<ObjRef> effect;  // templates: bomb marker, colour bomb, explosion, row lightning,
                                 // column lightning, lightning strike, lightning marker
    ObjRef Number;               // score pop-up template
    std::vector<engine::Sprite> NumberSprite;

    // Movement and falls
    void Awake() override;
    void Update() override;
    void MoveToStart();
    void MoveToX(float t);
    void MoveToY(float t);
    int PosChecker(int px, int py);
    void drop();
    bool WinChecker();
    // Still on its board position: not falling, sliding, about to move or being destroyed.
    bool atRest() const;
    void PlayMoveAnimation(engine::Vec2 posmap2);
    engine::Routine MoveAnimation(engine::Vec2 posmap2);

    // Processing and destruction
    void JewelProcessing();
    engine::Routine JewelProcess();
    void Destroying();
    engine::Routine destroy();
    void CallDestroy(engine::Vec2 UnDestroyPosition);
    void DoPowerUp(int pow);

    // Effect template `index` of the list above, or nullptr when the scene gives none.
    engine::GameObject* effectTemplate(int index) const {
        return index >= 0 && index < static_cast<int>(effect.size()) ? effect[index].get() : nullptr;
    }

    // The "Render" child with the sprite display and the animation controller.
    engine::GameObject* render() const;
    void setState(int state);
    // Sets the look and plays it from its start, even when the jewel already shows it.
    void replayState(int state);

    void describe(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::BoxCollider> collider_;
};
