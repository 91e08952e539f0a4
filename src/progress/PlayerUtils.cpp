/*
 * Keeps a level list in an XML file and reports file and format failures as a runtime_error that
 * begins with the path. Save writes out Maps, load returns a list without touching Maps, and
 * Update changes one record and saves. Callers have to fill Maps before Update, since the file is
 * replaced by whatever Maps holds.
 */
#include "progress/PlayerUtils.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "progress/PlayerListXml.h"

void PlayerUtils::Save() {
    const std::string text = PlayerListXml::Write("PlayerUtils", Maps, "path", path);
    const std::string fresh = path + ".new";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a late write failure shows in the stream state before the
        // rename can replace the old file.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(fresh, ignored);
            throw std::runtime_error(path + ": cannot write " + fresh);
        }
    }
    std::error_code ec;
    std::filesystem::rename(fresh, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        throw std::runtime_error(path + ": cannot replace the file: " + ec.message());
    }
}

std::vector<Player> PlayerUtils::load() const {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return PlayerListXml::ReadAll(text.str(), "PlayerUtils");
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

void PlayerUtils::Update(const Player& map) {
    for (Player& p : Maps)
        if (p.Level == map.Level) {
            p = map;
            break;
        }
    Save();
}
