#pragma once
#include <string>
#include <vector>

#include <memory>

#include "engine/Services.h"
#include "engine/Translations.h"
#include "scenes/Launch.h"

namespace app {

// The setting that chooses the language of the game's texts (a code such as "de"; absent or empty:
// the system's).
constexpr const char* kLanguageSetting = "language";

// The folder with the game's catalogues (<code>/LC_MESSAGES/lodestar.mo): the build tree's for a
// program in it, the system's locale folder of an installed program, the one the build installs
// into, else (not a package) the build tree's.
std::string catalogueFolder(const std::string& programPath);

// The catalogue, of the `available` ones, that the run speaks: that of --lang when it is given,
// else that of the setting when it is set, else that of the system's language; "" for English
// (also for a language there is no catalogue of).
std::string chosenLanguage(const game::LaunchOptions& launch, engine::SettingsStore& settings,
                           const std::vector<std::string>& available);

// The game's texts for the run: the chosen language's catalogue from catalogueFolder(programPath).
std::unique_ptr<engine::Translations> gameTranslations(const game::LaunchOptions& launch,
                                                       engine::SettingsStore& settings, const std::string& programPath);

}  // namespace app
