#include "catalogue/DataObject.h"

#include "engine/Api.h"
#include "engine/DataFile.h"
#include "menus/Notice.h"

using namespace engine;

void DataObject::Init(const Model& model) {
    StartCoroutine(LoadImageInternet(model.icon));
    if (auto* t = title.get()) t->text = Shown(model.title);
    url = model.url;
}

Routine DataObject::LoadImageInternet(std::string url) {
    if (auto* i = icon.get()) i->sprite = kPlaceholderIcon;
    WebRequest www = WebRequest::GetTexture(url);
    co_await www.SendWebRequest();
    // An icon that did not arrive or is no picture keeps the placeholder: nothing half-loaded or
    // broken-looking is ever shown.
    if (!www.error().empty()) {
        Log::Info("catalogue icon " + quoted(url, 200) + ": " + www.error());
        co_return;
    }
    texture = www.texture();
    if (auto* i = icon.get()) i->sprite = texture.sprite;
}

void DataObject::OnClick() {
    if (!OS::OpenURL(url)) Notice::Show(Notice::StorePageFailed());
}

std::string DataObject::Shown(const std::string& title) {
    // Characters are counted as UTF-8 sequences (the reader has checked the text is UTF-8);
    // control characters would break the line and become spaces.
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < title.size();) {
        const auto lead = static_cast<unsigned char>(title[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (characters == kTitleCharacters) {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            return out + "\xE2\x80\xA6";  // an ellipsis
        }
        if (lead < 0x20 || lead == 0x7F) out += ' ';
        else out.append(title, i, length);
        i += length;
        ++characters;
    }
    return out;
}

void DataObject::describe(FieldVisitor& v) {
    v.ref("icon", icon);
    v.ref("title", title);
    v.field("url", url);
}
