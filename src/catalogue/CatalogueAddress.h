#pragma once
#include <optional>
#include <string>

#include "engine/Fields.h"

// Where the games catalogue comes from: the setting "catalogue", or for one run the --catalogue
// option. Empty by default, and then the game has no catalogue and makes no network request.
struct CatalogueAddress {
    static inline const char* const kKey = "catalogue";
    // Set by --catalogue for this run only; the stored setting is left as it is.
    static inline std::optional<std::string> ForThisRun;

    // The address to download, or "" for none. A stored address that is not http or https is not
    // used (one message says so).
    static std::string Get();

    static void describeStatics(engine::FieldVisitor& v);
};
