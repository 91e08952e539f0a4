#pragma once
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/ObjRef.h"
#include "engine/Routine.h"

// The catalogue panel's loader: when its object starts it downloads the catalogue document from
// `url` and fills the list with one entry per game.
class LoadJsonFromUrl : public engine::BehaviourT<LoadJsonFromUrl> {
public:
    // A catalogue lists a handful of games; a document with more shows only the first ones.
    static constexpr std::size_t kMaxEntries = 100;
    // How much of a downloaded document the log shows (escaped).
    static constexpr std::size_t kLoggedBytes = 300;

    std::string url;      // address of the catalogue document
    ObjRef dataTemplate;  // the list entry (carrying a DataObject), copied once per game
    ObjRef parentTran;    // the list container: the copies become its children
    ObjRef panel;         // the panel that shows the list
    bool finished = false;  // the document download is over, whatever came of it

    void Start() override;
    engine::Routine Download();
    void Processjson(std::string_view jsonString);

    void describe(engine::FieldVisitor& v) override;
};
