// The reader of the stored level list (XML under "DATA", the default list, level-list files) on
// any bytes: it keeps what it could read and says what is wrong in one bounded message; a usable
// document has a record for every Player element.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "progress/PlayerListXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PlayerListXml::Reading reading = PlayerListXml::Read(text, "SettingsSerializer");
    if (reading.error.size() > 1000) std::abort();
    if (reading.error.empty()) {
        for (const auto& record : reading.records)
            if (!record) std::abort();
    }
    // What was read writes back out and reads again as the same records.
    std::vector<Player> readable;
    for (const auto& record : reading.records)
        if (record) readable.push_back(*record);
    const std::string again = PlayerListXml::Write("SettingsSerializer", readable, "key", "DATA");
    PlayerListXml::Reading second = PlayerListXml::Read(again, "SettingsSerializer");
    if (!second.error.empty() || second.records.size() != readable.size()) std::abort();
    for (std::size_t i = 0; i < readable.size(); ++i)
        if (!second.records[i] || !(*second.records[i] == readable[i])) std::abort();
    return 0;
}
