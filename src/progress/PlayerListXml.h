#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/Player.h"

// The persisted text of a level list, shared by the settings store and the file store:
//
//   <?xml version="1.0" encoding="utf-16"?>
//   <ROOT xmlns:xsi="..." xmlns:xsd="...">
//     <Maps>
//       <Player> <Level/> <Name/> <UnLocked/> <Stars/> <HightScore/> </Player> ...
//     </Maps>
//     <FIELD>VALUE</FIELD>
//   </ROOT>
//
// written with two-space indentation and no line break after the root. The declaration says
// "utf-16" because that is what the form has always said; the text itself is UTF-8.
struct PlayerListXml {
    static std::string Write(const std::string& root, const std::vector<Player>& maps, const std::string& field,
                             const std::string& value);

    // What could be read of a document. `records` holds one entry per `Player` element found
    // (up to the point where a broken document stops), empty for a record with an unreadable
    // field. `error` is "" when the whole document is a usable list; otherwise it says what is
    // wrong and where (line numbers count from 1).
    struct Reading {
        std::vector<std::optional<Player>> records;
        std::string error;
    };
    // Reads text from memory; white space, unknown elements, the namespace declarations and the
    // field after `Maps` are ignored, missing fields keep their defaults.
    static Reading Read(std::string_view text, const std::string& root);

    // The records of a usable document; throws std::runtime_error with the reading's error.
    static std::vector<Player> ReadAll(std::string_view text, const std::string& root);
};
