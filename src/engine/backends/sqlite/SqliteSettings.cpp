// The settings store on SQLite, in <dir>/settings.db, open for as long as the game runs.
//
// Every write is a transaction (SettingsFile), and so is every read-change-write the game makes
// through atomically(): several copies of the game share the file, and none overwrites what another
// wrote in between.
//
// The store never gives up. Only a file that SQLite proves damaged (not a database, a failed
// integrity check) is renamed aside and a fresh one made. A file that cannot be written (read-only,
// another user's, a full disk, locked by another program) is read as it is, and one that cannot be
// opened at all is left alone: this session's changes are then made in memory and kept, and every
// later write tries the file again (waiting a bounded time); the first that reaches it makes the kept
// changes there, in order, against what the file holds by then, and one message says that saving
// works again.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <set>
#include <type_traits>

#include "../Backends.h"
#include "SettingsFile.h"

namespace engine::backends {
namespace {

namespace fs = std::filesystem;

constexpr const char* kString = "string";
constexpr const char* kInt = "int";
// How long a write waits for other copies (or another program) holding the file. Copies that win at
// the same moment hold it for a few milliseconds each.
constexpr int kWaitMs = 3000;
// Opening waits less: a file that cannot be opened for writing at start is tried again at the next
// write, and a write that finds it still out of reach loses nothing by not waiting long (it is kept).
constexpr int kStartWaitMs = 2000;
constexpr int kRetryWaitMs = 250;

void logError(const std::string& message) { std::cerr << "[error] settings: " << message << "\n"; }

class SqliteSettings : public SettingsStore {
public:
    explicit SqliteSettings(std::string path) : file_(std::move(path)) {}
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    // Opens the file for writing; sets it aside only when it is damaged; read-only when it cannot be
    // written; from memory when it cannot be opened at all (both tried again at every write).
    void start() {
        SettingsFile::Failure f = openForWriting(kStartWaitMs, true);
        if (f.ok()) return;
        saving_ = false;
        if (file_.exists() && file_.open(SettingsFile::Access::Read, true, kRetryWaitMs).ok()) {
            logError(path() + " cannot be written: " + f.reason +
                     ". Your saved progress shows, but new progress is not saved until the file can be written "
                     "(the game tries again at every save)");
            return;
        }
        logError("cannot use " + path() + ": " + f.reason +
                 "; settings are kept in memory only until it can be used (the game tries again at every save)");
    }

    std::optional<std::string> getString(const std::string& key) override {
        auto row = read(key);
        if (!row || row->kind != kString) return std::nullopt;
        return row->value;
    }

    std::optional<int> getInt(const std::string& key) override {
        auto row = read(key);
        if (!row || row->kind != kInt) return std::nullopt;
        int value = 0;
        const char* first = row->value.data();
        const char* last = first + row->value.size();
        auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last) return std::nullopt;
        return value;
    }

    std::optional<std::string> getRaw(const std::string& key) override {
        auto row = read(key);
        if (!row) return std::nullopt;
        return row->value;
    }

    void setString(const std::string& key, const std::string& value) override {
        change(key, [this, key, value] { put(key, value); });
    }
    void setInt(const std::string& key, int value) override {
        change(key, [this, key, value] { put(key, value); });
    }
    void remove(const std::string& key) override {
        change(key, [this, key] { erase(key); });
    }

    void atomically(const std::function<void()>& body) override { change("", body); }

private:
    using Row = SettingsFile::Row;
    // A change not yet in the file. `key` names the one key a plain write sets ("" for a
    // transaction of the game's), so that a later plain write of it can take its place.
    struct Kept {
        std::string key;
        std::function<void()> change;
    };
    // Where the reads and writes of the running change go.
    enum class Target { File, Memory };

    const std::string& path() const { return file_.path(); }

    // The folder and the file, for writing, with a damaged file set aside and a fresh one made.
    SettingsFile::Failure openForWriting(int waitMs, bool check) {
        std::error_code ec;
        fs::create_directories(fs::path(path()).parent_path(), ec);
        if (ec) return {SQLITE_CANTOPEN, "the folder cannot be made (" + ec.message() + ")"};
        SettingsFile attempt(path());
        SettingsFile::Failure f = attempt.open(SettingsFile::Access::Write, check, waitMs);
        if (!f.ok() && attempt.exists() && SettingsFile::isDamage(f.rc)) {
            attempt.setAside(f.reason);
            f = attempt.open(SettingsFile::Access::Write, check, waitMs);
        }
        if (!f.ok() && attempt.exists() && !SettingsFile::isBusy(f.rc)) {
            // A file that cannot be opened for writing may be damaged as well.
            SettingsFile reader(path());
            SettingsFile::Failure r = reader.open(SettingsFile::Access::Read, check, waitMs);
            if (SettingsFile::isDamage(r.rc) && attempt.setAside(r.reason))
                f = attempt.open(SettingsFile::Access::Write, check, waitMs);
        }
        if (!f.ok()) return f;
        file_ = std::move(attempt);
        file_.setWait(kWaitMs);
        return f;
    }

    // A file that goes bad while the game runs is set aside like one found bad at start, and a fresh
    // one made; false (and why, in reason_) when that cannot be done now.
    bool freshFile() {
        file_.setAside(reason_);
        SettingsFile::Failure f = openForWriting(kWaitMs, true);
        if (f.ok()) return true;
        reason_ = "a fresh one cannot be made (" + f.reason + ")";
        return false;
    }

    // Whether the change can go to the file now, opening it again where it could not be written.
    bool reachFile() {
        if (file_.writable()) return true;
        SettingsFile::Failure f = openForWriting(kRetryWaitMs, !file_.isOpen());
        if (f.ok()) return true;
        reason_ = f.reason;
        // Saved values still show while the file cannot be written.
        if (!file_.isOpen() && file_.exists()) file_.open(SettingsFile::Access::Read, false, kRetryWaitMs);
        return false;
    }

    // A write of the game's: into the file when it can be reached, kept in memory otherwise.
    void change(const std::string& key, const std::function<void()>& body) {
        if (depth_ > 0) return body();  // part of the running change
        if (reachFile() && onFile(body)) {
            kept_.clear();
            memory_ = MemorySettings();
            removed_.clear();
            if (!saving_) logError("saving to " + path() + " works again; this session's progress is saved");
            saving_ = true;
            return;
        }
        if (inMemory(body)) keep(key, body);
        stopSaving();
    }

    // Says once, when saving stops, why and what it means.
    void stopSaving() {
        if (saving_)
            logError("cannot save to " + path() + " now: " + reason_ +
                     ". This session's progress is kept, and saved at the next save that can reach the file");
        saving_ = false;
    }

    // The kept changes, then `body`, as one transaction on the file. A damaged file is set aside and
    // the transaction made again on a fresh one.
    bool onFile(const std::function<void()>& body) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            int rc = file_.begin();
            if (rc == SQLITE_OK) rc = runOnFile(body);
            if (rc == SQLITE_OK) return true;
            file_.rollback();
            reason_ = file_.why(rc);
            if (!SettingsFile::isDamage(rc) || attempt > 0 || !freshFile()) break;
        }
        return false;
    }

    int runOnFile(const std::function<void()>& body) {
        ++depth_;
        target_ = Target::File;
        failedRc_ = SQLITE_OK;
        try {
            for (auto& k : kept_)
                if (failedRc_ == SQLITE_OK) k.change();
            if (failedRc_ == SQLITE_OK) body();
        } catch (...) {
            file_.rollback();
            --depth_;
            throw;
        }
        --depth_;
        return failedRc_ != SQLITE_OK ? failedRc_ : file_.commit();
    }

    // Makes `body` in this session's memory; whether it wrote anything. One that throws leaves
    // memory as it was.
    bool inMemory(const std::function<void()>& body) {
        MemorySettings memory = memory_;
        std::set<std::string> removed = removed_;
        const int writes = memoryWrites_;
        ++depth_;
        target_ = Target::Memory;
        try {
            body();
        } catch (...) {
            --depth_;
            memory_ = std::move(memory);
            removed_ = std::move(removed);
            throw;
        }
        --depth_;
        return memoryWrites_ != writes;
    }

    void keep(const std::string& key, const std::function<void()>& body) {
        // A plain write of a key makes an earlier one of the same key, with no transaction after it,
        // pointless.
        if (!key.empty())
            for (auto it = kept_.rbegin(); it != kept_.rend() && !it->key.empty(); ++it)
                if (it->key == key) {
                    kept_.erase(std::next(it).base());
                    break;
                }
        kept_.push_back({key, body});
    }

    template <class Value>
    void put(const std::string& key, const Value& value) {
        if (target_ == Target::File) {
            if (failedRc_ != SQLITE_OK) return;
            int rc = SQLITE_DONE;
            if constexpr (std::is_same_v<Value, int>) rc = file_.write(key, kInt, std::to_string(value));
            else rc = file_.write(key, kString, value);
            if (rc != SQLITE_DONE) failedRc_ = rc;
            return;
        }
        ++memoryWrites_;
        if constexpr (std::is_same_v<Value, int>) memory_.setInt(key, value);
        else memory_.setString(key, value);
        removed_.erase(key);
    }

    void erase(const std::string& key) {
        if (target_ == Target::File) {
            if (failedRc_ != SQLITE_OK) return;
            if (int rc = file_.erase(key); rc != SQLITE_DONE) failedRc_ = rc;
            return;
        }
        ++memoryWrites_;
        memory_.remove(key);
        removed_.insert(key);
    }

    std::optional<Row> read(const std::string& key) {
        const bool inFileChange = depth_ > 0 && target_ == Target::File;
        // This session's changes that have not reached the file come first.
        if (!inFileChange) {
            if (auto s = memory_.getString(key)) return Row{kString, *s};
            if (auto i = memory_.getInt(key)) return Row{kInt, std::to_string(*i)};
            if (removed_.count(key)) return std::nullopt;
        }
        if (!file_.isOpen() || (inFileChange && failedRc_ != SQLITE_OK)) return std::nullopt;
        Row row;
        int rc = file_.read(key, row);
        if (rc == SQLITE_ROW) return row;
        if (rc == SQLITE_DONE) return std::nullopt;
        if (inFileChange) {
            failedRc_ = rc;  // the transaction is made again (or kept)
            return std::nullopt;
        }
        if (SettingsFile::isDamage(rc)) {
            reason_ = file_.why(rc);
            if (!freshFile()) stopSaving();
            return std::nullopt;
        }
        report("could not read setting \"" + key + "\"", rc);
        return std::nullopt;
    }

    // Errors while playing are logged, but a failing disk must not flood the log.
    void report(const std::string& what, int rc) {
        if (++errorsReported_ > kMaxReports) return;
        logError(what + " in " + path() + ": " + file_.why(rc) +
                 (errorsReported_ == kMaxReports ? " (further settings errors are not logged)" : ""));
    }

    static constexpr int kMaxReports = 20;
    SettingsFile file_;
    bool saving_ = true;           // the last write reached the file (or none has failed yet)
    std::string reason_;           // why the last write did not
    std::vector<Kept> kept_;       // changes made in memory, for the file
    MemorySettings memory_;        // what they wrote
    std::set<std::string> removed_;  // and the keys they removed
    int depth_ = 0;                // changes running (nested ones are part of the outermost)
    Target target_ = Target::File;
    int failedRc_ = SQLITE_OK;     // a statement of the running file transaction failed
    int memoryWrites_ = 0;
    int errorsReported_ = 0;
};

}  // namespace

std::unique_ptr<SettingsStore> openSettings(const std::string& directory) {
    auto store = std::make_unique<SqliteSettings>((fs::path(directory) / "settings.db").string());
    store->start();
    return store;
}

std::string defaultDataDirectory(std::string* note) {
    // XDG says a relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/lodestar";
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::string(home) + "/.local/share/lodestar";
    if (note) {
        std::error_code ec;
        fs::path here = fs::current_path(ec);
        *note = "neither XDG_DATA_HOME nor HOME is set: saves go to " +
                (ec ? std::string("./lodestar-data") : (here / "lodestar-data").string()) +
                " (choose the folder with --data-dir)";
    }
    return "./lodestar-data";
}

}  // namespace engine::backends
