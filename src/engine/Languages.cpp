/*
 * Reduces locale texts to plain language codes and picks the catalogue for a list of wanted
 * languages. catalogueFor() passes each wanted text through languageCode(), so raw system values
 * can be listed as they are. The available names are compared as given and must already have the
 * form of a code.
 */
#include "Languages.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

bool letters(std::string_view s, std::size_t least, std::size_t most) {
    if (s.size() < least || s.size() > most) return false;
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::string languageCode(std::string_view text) {
    // The encoding and the variant say nothing of the language: "es_ES.UTF-8@euro".
    text = text.substr(0, text.find_first_of(".@"));
    const std::size_t cut = text.find_first_of("_-");
    const std::string_view language = text.substr(0, cut);
    const std::string_view region = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    // A separator must be followed by a region of exactly two letters: "en_" and "zh-Hans-CN" both
    // give "".
    if (!letters(language, 2, 3) || (cut != std::string_view::npos && !letters(region, 2, 2))) return "";
    std::string code;
    for (char c : language) code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!region.empty()) {
        code += '_';
        for (char c : region) code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return code;
}

std::string systemLocale(const char* (*getenv)(const char*)) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv ? getenv(name) : std::getenv(name);
        if (value && *value) return value;
    }
    return "";
}

std::string catalogueFor(const std::vector<std::string>& wanted, const std::vector<std::string>& available) {
    for (const std::string& text : wanted) {
        const std::string code = languageCode(text);
        if (code.empty()) continue;
        const std::string language = code.substr(0, code.find('_'));
        // English ends the search before later wishes are tried: for "en_GB", "de" the answer is
        // "" even when "de" is available.
        if (language == "en") return "";
        for (const std::string& a : available)
            if (a == code) return a;
        for (const std::string& a : available)
            if (a == language) return a;
        // With "pt_PT" wanted and only "pt_BR" there, both cut to "pt" and match; the first such
        // entry in list order wins.
        for (const std::string& a : available)
            if (a.substr(0, a.find('_')) == language) return a;
    }
    return "";
}

}  // namespace engine
