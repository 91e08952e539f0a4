// The browser build's reader of compiled catalogues, and the plural rules in their headers, on any
// bytes: a catalogue whose every text can be looked up, or a message saying what is wrong.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/MoCatalogue.h"
#include "engine/PluralRule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto catalogue = engine::MoCatalogue::parse(bytes, error)) {
        for (const char* text : {"Paused", "{n} tile to clear", "", "Level"}) {
            catalogue->find(text);
            for (unsigned long n : {0ul, 1ul, 2ul, 11ul, 4294967295ul}) catalogue->findPlural(text, n);
        }
    } else if (error.empty() || error.size() > 300) {
        std::abort();
    }
    // The same bytes as a header's plural forms.
    error.clear();
    if (auto rule = engine::PluralRule::parse(bytes, error)) {
        for (unsigned long n : {0ul, 1ul, 7ul, 1000001ul})
            if (rule->formFor(n) >= rule->forms()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
