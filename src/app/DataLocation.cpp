#include "app/DataLocation.h"

#include <filesystem>

// The installed data relative to the installed program, and the absolute install location.
#ifndef LODESTAR_INSTALLED_RESOURCES
#define LODESTAR_INSTALLED_RESOURCES "../share/lodestar"
#endif
#ifndef LODESTAR_INSTALL_RESOURCES
#define LODESTAR_INSTALL_RESOURCES "/usr/local/share/lodestar"
#endif
// A build that is not a package also knows its build tree (LODESTAR_BUILD_TREE) and its source
// tree's Resources (LODESTAR_SOURCE_RESOURCES); a package carries neither path.

namespace app {

namespace fs = std::filesystem;

namespace {

#if defined(LODESTAR_BUILD_TREE) && defined(LODESTAR_SOURCE_RESOURCES)
// Whether `program` lies inside the build tree it was built in.
bool inBuildTree(const std::string& program) {
    if (program.empty()) return false;
    const fs::path tree = fs::path(LODESTAR_BUILD_TREE).lexically_normal();
    const fs::path relative = fs::path(program).lexically_normal().lexically_relative(tree);
    return !relative.empty() && *relative.begin() != "..";
}
#endif

}  // namespace

std::vector<std::string> resourceCandidates(const std::string& programPath) {
    std::vector<std::string> candidates;
#if defined(LODESTAR_BUILD_TREE) && defined(LODESTAR_SOURCE_RESOURCES)
    if (inBuildTree(programPath)) candidates.emplace_back(LODESTAR_SOURCE_RESOURCES);
#endif
    if (!programPath.empty()) {
        fs::path beside = fs::path(programPath).parent_path() / LODESTAR_INSTALLED_RESOURCES;
        candidates.push_back(beside.lexically_normal().string());
    }
    candidates.emplace_back(LODESTAR_INSTALL_RESOURCES);
#if defined(LODESTAR_SOURCE_RESOURCES)
    candidates.emplace_back(LODESTAR_SOURCE_RESOURCES);
#endif
    return candidates;
}

std::string findResources(const std::string& given, const std::string& programPath) {
    if (!given.empty()) return given;
    std::error_code ec;
    for (const std::string& candidate : resourceCandidates(programPath))
        if (fs::is_directory(fs::path(candidate) / "Sprites", ec)) return candidate;
#if defined(LODESTAR_SOURCE_RESOURCES)
    return LODESTAR_SOURCE_RESOURCES;
#else
    return LODESTAR_INSTALL_RESOURCES;
#endif
}

std::string currentProgramPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);  // absent in a chroot without /proc
    return ec ? std::string() : self.string();
}

}  // namespace app
