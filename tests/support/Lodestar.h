#pragma once
// The program itself, run as a separate process the way players, tools and bug reports run it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lodestar_tests {

struct Run {
    int status;
    std::string output;  // stdout and stderr
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the game with `args` (shell words) and waits for it.
inline Run lodestar(const std::string& args, const std::string& environment = "") {
    namespace fs = std::filesystem;
    auto out = fs::temp_directory_path() / ("lodestar-run-" + std::to_string(::getpid()) + ".log");
    std::string cmd = environment + " " + std::string(LODESTAR_BINARY) + " " + args + " >" + out.string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    Run r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readFile(out)};
    fs::remove(out);
    return r;
}

}  // namespace lodestar_tests
