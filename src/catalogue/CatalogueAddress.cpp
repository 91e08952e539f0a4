/*
 * Picks the catalogue address afresh on each call, with the value for this run ahead of the stored
 * setting, and shows the former through the registered statics.
 */
#include "catalogue/CatalogueAddress.h"

#include "engine/Api.h"
#include "engine/DataFile.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("CatalogueAddress", &CatalogueAddress::describeStatics), true);
}

std::string CatalogueAddress::Get() {
    // An override wins even when empty, and it skips the address check made on the stored setting.
    if (ForThisRun) return *ForThisRun;
    std::string stored = Settings::GetString(kKey, "");
    if (stored.empty() || isWebAddress(stored)) return stored;
    // Remembers the last rejected value, so repeated calls log it once.
    static std::string reported;
    if (reported != stored) {
        reported = stored;
        Log::Error("the setting \"catalogue\" holds " + quoted(stored, 200) +
                   ", which is not an http or https address; the games catalogue is off");
    }
    return "";
}

void CatalogueAddress::describeStatics(FieldVisitor& v) {
    bool given = ForThisRun.has_value();
    std::string address = ForThisRun.value_or("");
    v.field("ForThisRunGiven", given);
    v.field("ForThisRun", address);
}
