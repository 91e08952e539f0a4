#include "catalogue/LoadJsonFromUrl.h"

#include "catalogue/DataJson.h"
#include "catalogue/DataObject.h"
#include "engine/Api.h"
#include "engine/DataFile.h"
#include "engine/WebRequest.h"

using namespace engine;

void LoadJsonFromUrl::Start() { StartCoroutine(Download()); }

Routine LoadJsonFromUrl::Download() {
    WebRequest www = WebRequest::Get(url);
    co_await www.SendWebRequest();
    finished = true;
    if (!www.error().empty()) {
        if (auto* p = panel.get()) p->SetActive(false);
        Log::Info("ERROR: " + www.error());
        co_return;
    }
    Processjson(www.text());
}

void LoadJsonFromUrl::Processjson(std::string_view jsonString) {
    if (auto* p = panel.get()) p->SetActive(true);
    // The text comes from a server we do not control: the log gets an escaped excerpt of it, never
    // the whole text, so it can neither flood the log nor garble the terminal.
    Log::Info("catalogue document " + quoted(jsonString, kLoggedBytes));
    std::optional<DataJson> data = DataJson::FromJson(jsonString);
    if (!data) {
        Log::Error("DATA IS NULL");
        return;
    }
    const std::size_t count = data->datas.size();
    Log::Error("catalogue entries: " + std::to_string(count) +
               (count > kMaxEntries ? " (the first " + std::to_string(kMaxEntries) + " are shown)" : ""));
    GameObject* parent = parentTran.get();
    for (std::size_t i = 0; i < count && i < kMaxEntries; ++i) {
        GameObject* entry = Object::Instantiate(dataTemplate.get(), parent);
        if (auto* d = entry ? entry->GetComponent<DataObject>() : nullptr) d->Init(data->datas[i]);
    }
}

void LoadJsonFromUrl::describe(FieldVisitor& v) {
    v.field("url", url);
    v.ref("dataTemplate", dataTemplate);
    v.ref("parentTran", parentTran);
    v.ref("panel", panel);
    v.field("finished", finished);
}
