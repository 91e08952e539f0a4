/*
 * Turns the catalogue's text into a list of models, forgiving faults in single fields but not in
 * the document itself. FromJson checks the outer shape and hands each entry to the two readers,
 * which write a field only when its value has the right type, so a model's defaults stand for
 * whatever is absent or unusable.
 */
#include "catalogue/DataJson.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

void readText(const json& entry, const char* key, std::string& out) {
    auto it = entry.find(key);
    if (it != entry.end() && it->is_string()) out = it->get<std::string>();
}

void readInt(const json& entry, const char* key, int& out) {
    auto it = entry.find(key);
    if (it == entry.end()) return;
    // Whole numbers only, and only those an int holds; 3.5, "3", true and 1e30 are of the wrong type.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) out = static_cast<int>(v);
    } else if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) out = static_cast<int>(v);
    }
}

}  // namespace

std::optional<DataJson> DataJson::FromJson(std::string_view text) {
    // No exceptions: a text that is not JSON is simply no document.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    DataJson result;
    auto datas = doc.find("datas");
    // An object without a "datas" array is a valid, empty catalogue, unlike the nullopt for text
    // that is no JSON object.
    if (datas == doc.end() || !datas->is_array()) return result;
    result.datas.reserve(datas->size());
    for (const json& entry : *datas) {
        // Entries that are not objects are dropped, while an empty object still adds a model with
        // its defaults.
        if (!entry.is_object()) continue;
        Model m;
        readInt(entry, "id", m.id);
        readText(entry, "url", m.url);
        readText(entry, "icon", m.icon);
        readText(entry, "title", m.title);
        result.datas.push_back(std::move(m));
    }
    return result;
}
