// The catalogue document reader on any bytes a server might send: never a crash, and what it reads
// shows as one short line per title.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/DataJson.h"
#include "catalogue/DataObject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<DataJson> doc = DataJson::FromJson(text);
    if (!doc) return 0;
    for (const Model& m : doc->datas) {
        if (m.url.size() > size || m.icon.size() > size || m.title.size() > size) std::abort();
        const std::string shown = DataObject::Shown(m.title);
        if (shown.size() > 4 * (DataObject::kTitleCharacters + 1)) std::abort();
        for (unsigned char c : shown)
            if (c < 0x20 || c == 0x7f) std::abort();
    }
    return 0;
}
