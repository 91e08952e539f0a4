#include "app/GameLanguage.h"

#include <filesystem>

#include "engine/Languages.h"
#include "engine/backends/Backends.h"

// The installed catalogues relative to the installed program, and their absolute install location.
// A build that is not a package also knows its build tree's (LODESTAR_BUILD_TREE,
// LODESTAR_BUILD_LOCALE); a package carries neither path.
#ifndef LODESTAR_INSTALLED_LOCALE
#define LODESTAR_INSTALLED_LOCALE "../share/locale"
#endif
#ifndef LODESTAR_INSTALL_LOCALE
#define LODESTAR_INSTALL_LOCALE "/usr/local/share/locale"
#endif

namespace app {

namespace fs = std::filesystem;

std::string catalogueFolder(const std::string& programPath) {
    std::vector<std::string> candidates;
#if defined(LODESTAR_BUILD_TREE) && defined(LODESTAR_BUILD_LOCALE)
    // A program in its build tree speaks the catalogues built with it.
    const fs::path fromTree = fs::path(programPath).lexically_normal().lexically_relative(
        fs::path(LODESTAR_BUILD_TREE).lexically_normal());
    if (!programPath.empty() && !fromTree.empty() && *fromTree.begin() != "..") candidates.emplace_back(LODESTAR_BUILD_LOCALE);
#endif
    if (!programPath.empty())
        candidates.push_back((fs::path(programPath).parent_path() / LODESTAR_INSTALLED_LOCALE).lexically_normal().string());
    candidates.emplace_back(LODESTAR_INSTALL_LOCALE);
#if defined(LODESTAR_BUILD_LOCALE)
    candidates.emplace_back(LODESTAR_BUILD_LOCALE);
#endif
    for (const std::string& folder : candidates)
        if (!engine::backends::catalogueLanguages(folder).empty()) return folder;
    return LODESTAR_INSTALL_LOCALE;
}

std::string chosenLanguage(const game::LaunchOptions& launch, engine::SettingsStore& settings,
                           const std::vector<std::string>& available) {
    std::vector<std::string> wanted;
    if (!launch.language.empty()) {
        wanted.push_back(launch.language);
    } else if (auto setting = settings.getString(kLanguageSetting); setting && !setting->empty()) {
        wanted.push_back(*setting);
    } else {
        // A browser gives its languages in order of preference, comma-separated.
        const std::string& system = launch.systemLanguage;
        for (std::size_t start = 0; start <= system.size();) {
            const std::size_t comma = std::min(system.find(',', start), system.size());
            wanted.push_back(system.substr(start, comma - start));
            start = comma + 1;
        }
    }
    return engine::catalogueFor(wanted, available);
}

std::unique_ptr<engine::Translations> gameTranslations(const game::LaunchOptions& launch,
                                                       engine::SettingsStore& settings, const std::string& programPath) {
    const std::string folder = catalogueFolder(programPath);
    return engine::backends::openTranslations(
        folder, chosenLanguage(launch, settings, engine::backends::catalogueLanguages(folder)));
}

}  // namespace app
