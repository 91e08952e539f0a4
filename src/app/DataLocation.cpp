/*
 * Picks the game's data folder by testing candidate paths in order for a Sprites subfolder, one of
 * them derived from where the program file lies. The build can define the three macros itself; the
 * values here are fallbacks.
 */
#include "app/DataLocation.h"

#include <filesystem>

#ifndef LODESTAR_SOURCE_RESOURCES
#define LODESTAR_SOURCE_RESOURCES "Resources"
#endif
// The installed data relative to the installed program, and the absolute install location.
#ifndef LODESTAR_INSTALLED_RESOURCES
#define LODESTAR_INSTALLED_RESOURCES "../share/lodestar"
#endif
#ifndef LODESTAR_INSTALL_RESOURCES
#define LODESTAR_INSTALL_RESOURCES "/usr/local/share/lodestar"
#endif

namespace app {

namespace fs = std::filesystem;

std::vector<std::string> resourceCandidates(const std::string& programPath) {
    std::vector<std::string> candidates{"Resources", "../Resources", "../../Resources"};
    // An empty program path would turn this candidate into one relative to the working folder, so
    // it is left out.
    if (!programPath.empty()) {
        fs::path beside = fs::path(programPath).parent_path() / LODESTAR_INSTALLED_RESOURCES;
        candidates.push_back(beside.lexically_normal().string());
    }
    candidates.emplace_back(LODESTAR_INSTALL_RESOURCES);
    candidates.emplace_back(LODESTAR_SOURCE_RESOURCES);
    return candidates;
}

std::string findResources(const std::string& given, const std::string& programPath) {
    // A given folder is returned unchecked and is never replaced by a candidate.
    if (!given.empty()) return given;
    // With an error code, a folder that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    for (const std::string& candidate : resourceCandidates(programPath))
        if (fs::is_directory(fs::path(candidate) / "Sprites", ec)) return candidate;
    return LODESTAR_SOURCE_RESOURCES;
}

std::string currentProgramPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);  // absent in a chroot without /proc
    return ec ? std::string() : self.string();
}

}  // namespace app
