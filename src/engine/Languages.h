#pragma once
// Which language the game speaks: codes from the command line, a setting, the system's locale or a
// browser, matched against the catalogues there are.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A language code as catalogues are named: two or three lower-case letters, and optionally "_"
// and a region of two upper-case letters ("de", "pt_BR"). Reads the forms people and systems
// write: "es_ES.UTF-8@euro" is "es_ES", "pt-BR" and "pt-br" are "pt_BR", "DE" is "de". "" when
// `text` is no language ("C", "POSIX", "", or anything else); such a text never names a file.
std::string languageCode(std::string_view text);

// The system's language setting: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, as given (`getenv` reads one; the standard one by default). "" when none is.
std::string systemLocale(const char* (*getenv)(const char*) = nullptr);

// The catalogue, of the `available` ones, that serves the first of the `wanted` languages that one
// serves: the same code, else the language alone ("es" for "es_MX"), else the same language of
// another region ("pt_BR" for "pt_PT"). An English entry (or an empty list, or none served) gives
// "": no catalogue, the game's own English.
std::string catalogueFor(const std::vector<std::string>& wanted, const std::vector<std::string>& available);

}  // namespace engine
