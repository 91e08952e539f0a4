// The game's texts in the player's language in the browser: the catalogues msgfmt compiled, in the
// page's data package (<folder>/<code>/LC_MESSAGES/lodestar.mo), read by the engine's own reader of
// compiled catalogues. A catalogue that cannot be used is reported by name and the game speaks
// English.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "../../DataFile.h"
#include "../../Languages.h"
#include "../../MoCatalogue.h"
#include "../Backends.h"

namespace engine::backends {

namespace {
std::string catalogueFile(const std::string& folder, const std::string& language) {
    return folder + "/" + language + "/LC_MESSAGES/lodestar.mo";
}
}  // namespace

std::vector<std::string> catalogueLanguages(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Only a folder named as a language code is one: nothing else is ever made into a path.
        if (languageCode(name) == name && fs::is_regular_file(catalogueFile(folder, name), ec)) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::unique_ptr<Translations> openTranslations(const std::string& folder, const std::string& language) {
    if (language.empty() || language == "en" || languageCode(language) != language) return std::make_unique<English>();
    const std::string file = catalogueFile(folder, language);
    std::string error;
    auto bytes = readDataFile(file, MoCatalogue::kMaxBytes, error);
    std::optional<MoCatalogue> catalogue;
    if (bytes) catalogue = MoCatalogue::parse(*bytes, error);
    if (!catalogue) {
        std::cerr << "[error] translations: the catalogue " << file << (bytes ? " cannot be used: " : " ") << error
                  << "; the game is in English\n";
        return std::make_unique<English>();
    }
    return std::make_unique<CatalogueTranslations>(language, std::move(*catalogue));
}

}  // namespace engine::backends
