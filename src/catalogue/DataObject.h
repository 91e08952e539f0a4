#pragma once
#include <string>

#include "catalogue/Model.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"
#include "engine/WebRequest.h"

// One entry of the catalogue list: the game's icon and title; a tap opens its page.
class DataObject : public engine::BehaviourT<DataObject> {
public:
    // Shown until the icon has arrived, and for good when it cannot be had.
    static inline const char* const kPlaceholderIcon = "catalogue_icon";
    // Titles longer than this many characters are cut (with an ellipsis) to fit the entry.
    static constexpr std::size_t kTitleCharacters = 17;

    engine::Ref<engine::SpriteDisplay> icon;  // shows the downloaded icon
    engine::Ref<engine::TextLabel> title;     // shows the game's title
    std::string url;                          // opened by a tap

    void Init(const Model& model);
    engine::Routine LoadImageInternet(std::string url);
    void OnClick();

    // The title as the entry shows it: one line of printable text, cut to length.
    static std::string Shown(const std::string& title);

    void describe(engine::FieldVisitor& v) override;

private:
    engine::Texture2D texture;  // the icon's pixels, kept while the entry shows them
};
