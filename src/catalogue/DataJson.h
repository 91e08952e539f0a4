#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "catalogue/Model.h"

// The catalogue document: {"datas": [ {"id": 1, "url": "...", "icon": "...", "title": "..."}, ... ]}.
struct DataJson {
    std::vector<Model> datas;  // in display order

    // Reads a document from its text, whatever the text is. No document (nullopt) when it is not
    // JSON or not an object at the top. Otherwise unknown keys are ignored, a missing or non-array
    // "datas" counts as an empty list, entries that are not objects are skipped, and a field that
    // is missing or of the wrong type keeps its default.
    static std::optional<DataJson> FromJson(std::string_view text);
};
