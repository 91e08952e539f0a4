/*
 * Carries out the facade calls that are more than a one-line forward in the header. Settings,
 * resources and page opening reach the engine that Engine::current() names at the moment of the
 * call, so they need one running. Resource paths and web addresses are checked here before the
 * disk or the platform sees them. The log, the describer registry and the dump lists also work
 * with no engine, and the last two are shared by whichever engines follow one another.
 */
#include "Api.h"

#include <cctype>
#include <filesystem>
#include <iostream>

#include "DataFile.h"

namespace engine {

Vec2 Input::direction() {
    const struct {
        Key key;
        PadButton button;
        Vec2 way;
    } kWays[] = {{Key::Up, PadButton::Up, {0, 1}},
                 {Key::Down, PadButton::Down, {0, -1}},
                 {Key::Left, PadButton::Left, {-1, 0}},
                 {Key::Right, PadButton::Right, {1, 0}}};
    // The first match in table order wins, so Up and Right pressed together give (0, 1) and never
    // a diagonal.
    for (const auto& w : kWays)
        if (keyPressed(w.key) || buttonPressed(w.button)) return w.way;
    return {0, 0};
}

std::string Settings::GetString(const std::string& key, const std::string& def) {
    return Engine::current().settings().getString(key).value_or(def);
}
int Settings::GetInt(const std::string& key, int def) { return Engine::current().settings().getInt(key).value_or(def); }
// Goes through GetRaw, so a value of a kind that GetString and GetInt cannot use still counts as
// present.
bool Settings::HasKey(const std::string& key) { return GetRaw(key).has_value(); }
std::optional<std::string> Settings::GetRaw(const std::string& key) { return Engine::current().settings().getRaw(key); }
bool Settings::HasString(const std::string& key) { return Engine::current().settings().getString(key).has_value(); }
void Settings::Atomically(const std::function<void()>& change) { Engine::current().settings().atomically(change); }
void Settings::SetString(const std::string& key, const std::string& value) {
    Engine::current().settings().setString(key, value);
}
void Settings::SetInt(const std::string& key, int value) { Engine::current().settings().setInt(key, value); }
void Settings::DeleteKey(const std::string& key) { Engine::current().settings().remove(key); }

std::string Resources::fullPath(const std::string& path) {
    return Engine::current().config().resourcesDir + "/" + path;
}

// The first overlay that has the path decides, even if reading it then fails; the resources folder
// is read only when no overlay has it. `why` is left untouched on success.
std::optional<std::string> Resources::LoadText(const std::string& path, std::string* why) {
    std::string error;
    auto result = [&]() -> std::optional<std::string> {
        // Resource paths are names inside the resources folder, never a way out of it.
        if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) {
            error = "is not a name inside the resources folder";
            return std::nullopt;
        }
        for (auto& dir : Engine::current().config().resourceOverlays) {
            // With an error code, exists() answers false on trouble instead of throwing.
            std::error_code ec;
            if (std::filesystem::exists(dir + "/" + path, ec)) return readDataFile(dir + "/" + path, kMaxTextBytes, error);
        }
        return readDataFile(fullPath(path), kMaxTextBytes, error);
    }();
    if (!result && why) *why = error;
    return result;
}

bool isWebAddress(const std::string& url) {
    auto lower = [](std::string s) {
        // tolower needs a value in the range of unsigned char; a plain char above 0x7f may be
        // negative.
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string head = lower(url.substr(0, 8));
    std::size_t hostStart;
    if (head.rfind("https://", 0) == 0) hostStart = 8;
    else if (head.rfind("http://", 0) == 0) hostStart = 7;
    else return false;
    if (url.size() <= hostStart || url[hostStart] == '/') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
    return url[hostStart] != '-';  // never looks like an option to the opener
}

bool OS::OpenURL(const std::string& url) {
    if (!isWebAddress(url)) {
        // Addresses may come from the network: the log shows them escaped and cut short.
        Log::Error("refused to open " + quoted(url, 200) + ": only http and https addresses are opened");
        return false;
    }
    auto* platform = Engine::current().platform();
    // Running without a platform is a normal case, so this is logged as information, but the
    // caller still gets false.
    if (!platform) {
        Log::Info("no browser available to open " + quoted(url, 200));
        return false;
    }
    Log::Info("opening " + quoted(url, 200));
    return platform->launchUrl(url);
}

int OS::TakeFailedOpens() {
    auto* platform = Engine::current().platform();
    return platform ? platform->takeFailedLaunches() : 0;
}

void Log::Info(const std::string& message) {
    std::cerr << "[info] " << message << "\n";
    // A message written before an engine exists, or after the last one is gone, reaches only the
    // error stream.
    if (Engine::hasCurrent()) Engine::current().logLines.push_back("info: " + message);
}

void Log::Error(const std::string& message) {
    std::cerr << "[error] " << message << "\n";
    if (Engine::hasCurrent()) Engine::current().logLines.push_back("error: " + message);
}

namespace {
std::vector<std::pair<std::string, StaticFields::Describer>>& registry() {
    // Made on first use, so a class may register during static initialisation whatever the order
    // of the source files.
    static std::vector<std::pair<std::string, StaticFields::Describer>> r;
    return r;
}
}  // namespace

void StaticFields::Register(const std::string& className, Describer d) {
    for (auto& e : registry())
        if (e.first == className) {
            // A second registration replaces the first in its place, so a class appears once in
            // the dump.
            e.second = std::move(d);
            return;
        }
    registry().emplace_back(className, std::move(d));
}

const std::vector<std::pair<std::string, StaticFields::Describer>>& StaticFields::all() { return registry(); }

void DumpLog::Record(const std::string& list, const std::string& entry) { lists()[list].push_back(entry); }

// Returned by reference so that the dump can empty the lists it has written.
std::map<std::string, std::vector<std::string>>& DumpLog::lists() {
    static std::map<std::string, std::vector<std::string>> l;
    return l;
}

}  // namespace engine
