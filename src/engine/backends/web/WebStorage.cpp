// The settings store in the page's local storage, which the browser keeps across reloads and
// restarts. Each setting is one item "<folder>/<key>" holding "s:" and the text, or "i:" and the
// integer. Every write is one synchronous setItem: the value is either the old one or the new one.
// Where the browser keeps no local storage for the page (some private modes), settings live in
// memory for the visit.
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "../Backends.h"
#include "Browser.h"

namespace engine::backends::web {
namespace {

class LocalStorageSettings : public SettingsStore {
public:
    explicit LocalStorageSettings(std::string prefix) : prefix_(std::move(prefix)) {}

    std::optional<std::string> getString(const std::string& key) override {
        auto raw = read(key);
        if (!raw || raw->rfind("s:", 0) != 0) return std::nullopt;
        return raw->substr(2);
    }

    std::optional<int> getInt(const std::string& key) override {
        auto raw = read(key);
        if (!raw || raw->rfind("i:", 0) != 0) return std::nullopt;
        int value = 0;
        const char* first = raw->data() + 2;
        const char* last = raw->data() + raw->size();
        auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last || first == last) {
            setAside(key, *raw, "is not a whole number");
            return std::nullopt;
        }
        return value;
    }

    std::optional<std::string> getRaw(const std::string& key) override {
        char* value = lodestar_storage_get((prefix_ + key).c_str());
        if (!value) return std::nullopt;
        std::string text(value);
        std::free(value);
        if (text.rfind("s:", 0) == 0 || text.rfind("i:", 0) == 0) text.erase(0, 2);
        return text;
    }

    void setString(const std::string& key, const std::string& value) override { write(key, "s:" + value); }
    void setInt(const std::string& key, int value) override { write(key, "i:" + std::to_string(value)); }
    void remove(const std::string& key) override {
        journal(key);
        lodestar_storage_remove((prefix_ + key).c_str());
    }

    // The page runs the change to its end before anything else of the page runs, so nothing of the
    // page comes between its reads and writes (the game open in two tabs shares the storage with no
    // lock a page could wait for); one that throws has its writes undone from the journal.
    void atomically(const std::function<void()>& change) override {
        const bool outermost = !journal_;
        if (outermost) journal_.emplace();
        try {
            change();
        } catch (...) {
            if (outermost) {
                for (auto& [item, old] : *journal_) {
                    char why[256] = {};
                    if (old) lodestar_storage_set(item.c_str(), old->c_str(), why);
                    else lodestar_storage_remove(item.c_str());
                }
                journal_.reset();
            }
            throw;
        }
        if (outermost) journal_.reset();
    }

private:
    // Inside a change, the item's value before its first write.
    void journal(const std::string& key) {
        if (!journal_) return;
        const std::string item = prefix_ + key;
        if (journal_->count(item)) return;
        char* old = lodestar_storage_get(item.c_str());
        (*journal_)[item] = old ? std::optional<std::string>(old) : std::nullopt;
        std::free(old);
    }

    std::optional<std::string> read(const std::string& key) {
        char* value = lodestar_storage_get((prefix_ + key).c_str());
        if (!value) return std::nullopt;
        std::string text(value);
        std::free(value);
        if (text.rfind("s:", 0) != 0 && text.rfind("i:", 0) != 0) {
            setAside(key, text, "is neither a text nor a number");
            return std::nullopt;
        }
        return text;
    }

    // What cannot be read is kept under "<folder>/broken/<key>" (once) and the default is used.
    void setAside(const std::string& key, const std::string& raw, const std::string& what) {
        std::string kept = prefix_ + "broken/" + key;
        char* existing = lodestar_storage_get(kept.c_str());
        if (existing) {
            std::free(existing);
            return;
        }
        char why[256] = {};
        lodestar_storage_set(kept.c_str(), raw.c_str(), why);
        std::cerr << "[error] settings: the stored value of \"" << key << "\" " << what << "; using the default ("
                  << "the value is kept as local storage item " << kept << ")\n";
    }

    void write(const std::string& key, const std::string& raw) {
        journal(key);
        char why[256] = {};
        if (!lodestar_storage_set((prefix_ + key).c_str(), raw.c_str(), why))
            std::cerr << "[error] settings: the browser refused to store \"" << key << "\": " << why << "\n";
    }

    std::string prefix_;
    std::optional<std::map<std::string, std::optional<std::string>>> journal_;  // while a change runs
};

}  // namespace
}  // namespace engine::backends::web

namespace engine::backends {

std::unique_ptr<SettingsStore> openSettings(const std::string& directory) {
    if (!lodestar_storage_available()) {
        std::cerr << "[error] settings: the browser keeps no local storage for this page; settings are kept in "
                     "memory only for this visit\n";
        return std::make_unique<MemorySettings>();
    }
    return std::make_unique<web::LocalStorageSettings>(directory + "/");
}

std::string defaultDataDirectory(std::string*) { return "lodestar"; }

}  // namespace engine::backends
