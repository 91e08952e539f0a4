#pragma once
#include <string>

#include "engine/Behaviour.h"
#include "engine/Components.h"
#include "engine/ObjRef.h"

// The more-games panel over the home menu: a scrolling list of the catalogue's entries. A drag
// scrolls it (and a flick glides on), a tap on an entry opens its page, and the close button, a
// tap beside the panel or the back key closes it. Every opening is a fresh copy of the panel, so
// the catalogue is downloaded anew and closing cancels whatever is still on its way.
class CataloguePanel : public engine::BehaviourT<CataloguePanel> {
public:
    // The list's window in the panel's units: entries scroll between these heights, under the
    // panel's head and foot, which cover whatever scrolls past them.
    static constexpr float kListTop = 2.9f;
    static constexpr float kListBottom = -2.9f;
    static constexpr float kListHalfWidth = 2.45f;
    static constexpr float kPitch = 1.18f;      // from one entry to the next
    static constexpr float kEntryHalf = 0.53f;  // half an entry's height
    // The panel with its close button is this wide and tall; narrower screens show it smaller.
    static constexpr float kWidth = 6.0f;
    static constexpr float kHeight = 9.2f;

    static inline ObjRef Template;  // the panel as the home scene keeps it
    static inline ObjRef Opened;    // the copy now open, if any

    // Opens a fresh copy of the panel (and closes an earlier one).
    static void Open();
    static bool IsOpen();

    ObjRef list;                       // the entries' container
    engine::Ref<engine::TextLabel> caption;  // says what the empty list is waiting for
    ObjRef thumb;                      // the scroll thumb, shown when the list is longer than its window
    float scroll = 0;                  // how far the list is scrolled up, in units

    void Start() override;
    void Update() override;
    void Close();
    // Scrolls the list so that `entry` (one of its entries) shows whole.
    void ScrollTo(engine::GameObject* entry);
    // The furthest the list scrolls: its length beyond the window.
    float maxScroll() const;

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);

private:
    void layout();
    void placeThumb();
    void showCaption();

    bool holding = false;
    bool dragging = false;          // the hold moved far enough to be a drag, not a tap
    float pressY = 0, scrollAtPress = 0;
    float velocity = 0;             // units per second, after a flick
    std::string pressedName;        // what the hold began on
    ObjRef pressedEntry;
};
