// The settings store on SQLite: one table of (key, kind, value) rows in <dir>/settings.db.
//
// Every write is a single autocommit statement, so it is its own transaction; with synchronous=FULL
// a crash leaves either the old value or the new one, never a torn row. Keys and values only ever
// travel as bound parameters.
//
// A file that SQLite cannot read as a database (damaged, not a database at all, a table of another
// shape, no permission) is renamed to settings.db.broken-<time> — kept for whoever wants to look at
// it — and a fresh store takes its place. If even that fails the store keeps the settings in
// memory for the session, so the game always has somewhere to put them.
#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "../Backends.h"

namespace engine::backends {
namespace {

namespace fs = std::filesystem;

void logError(const std::string& message) { std::cerr << "[error] " << message << "\n"; }

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Trouble that moving the file aside would not cure: somebody else holds it, or the machine is out
// of memory or disk. Everything else on an existing file counts as a file we cannot use.
bool isTransient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

constexpr const char* kString = "string";
constexpr const char* kInt = "int";

class SqliteSettings : public SettingsStore {
public:
    explicit SqliteSettings(std::string path) : path_(std::move(path)) {}
    ~SqliteSettings() override { close(); }
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    // Opens the file, setting a bad one aside once; memory only when nothing works.
    void start() {
        Failure f = open();
        if (f.rc == SQLITE_OK) return;
        if (fileExists() && !isTransient(f.rc)) {
            setAside(f.reason);
            f = open();
            if (f.rc == SQLITE_OK) return;
        }
        logError("settings: cannot use " + path_ + ": " + f.reason +
                 "; settings are kept in memory only for this session");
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

    void setString(const std::string& key, const std::string& value) override {
        if (!write(key, kString, value)) memory_.setString(key, value);
    }
    void setInt(const std::string& key, int value) override {
        if (!write(key, kInt, std::to_string(value))) memory_.setInt(key, value);
    }

    void remove(const std::string& key) override {
        if (!db_) return memory_.remove(key);
        for (int attempt = 0;; ++attempt) {
            sqlite3_reset(delete_);
            bindText(delete_, 1, key);
            int rc = sqlite3_step(delete_);
            sqlite3_reset(delete_);
            if (rc == SQLITE_DONE) return;
            if (attempt == 0 && recover(rc)) {
                if (!db_) return memory_.remove(key);
                continue;
            }
            report("could not remove setting \"" + key + "\"", rc);
            return;
        }
    }

private:
    struct Row {
        std::string kind, value;
    };
    struct Failure {
        int rc = SQLITE_OK;
        std::string reason;
    };

    bool fileExists() const {
        std::error_code ec;
        return fs::exists(path_, ec);
    }

    Failure fail(int rc) {
        Failure f{rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
        if (f.rc == SQLITE_OK) f.rc = SQLITE_ERROR;
        close();
        return f;
    }

    Failure open() {
        close();
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, 2000);
        if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY);
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                "CREATE TABLE IF NOT EXISTS settings("
                                "key TEXT PRIMARY KEY, kind TEXT NOT NULL, value TEXT NOT NULL)"}) {
            rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
        }
        // A file can open fine and still have damaged pages; a quick check finds them now rather
        // than in the middle of play.
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(check);
        std::string verdict;
        if (rc == SQLITE_ROW) verdict = columnText(check, 0);
        sqlite3_finalize(check);
        if (rc != SQLITE_ROW) return fail(rc);
        if (verdict != "ok") {
            close();
            std::string summary;
            for (char c : verdict) summary += c == '\n' ? std::string("; ") : std::string(1, c);
            if (summary.size() > 160) summary = summary.substr(0, 160) + " ...";
            return {SQLITE_CORRUPT, "integrity check: " + summary};
        }
        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&select_, "SELECT kind, value FROM settings WHERE key = ?1"},
            {&upsert_, "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
            {&delete_, "DELETE FROM settings WHERE key = ?1"},
        };
        for (auto& s : statements) {
            rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
        }
        return {};
    }

    void close() {
        for (sqlite3_stmt** s : {&select_, &upsert_, &delete_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

    // Renames the unusable file (and its journal) aside so a fresh one can be made in its place.
    void setAside(const std::string& reason) {
        close();
        std::string aside = path_ + ".broken-" + timestamp();
        std::error_code ec;
        for (int n = 1; fs::exists(aside, ec); ++n) aside = path_ + ".broken-" + timestamp() + "-" + std::to_string(n);
        fs::rename(path_, aside, ec);
        if (ec) {
            logError("settings: " + path_ + " is unusable (" + reason + ") and could not be moved aside: " +
                     ec.message());
            return;
        }
        for (const char* journal : {"-wal", "-journal"}) {
            std::error_code jec;
            if (fs::exists(path_ + journal, jec)) fs::rename(path_ + journal, aside + journal, jec);
        }
        std::error_code sec;
        fs::remove(path_ + "-shm", sec);
        logError("settings: " + path_ + " is damaged or unreadable (" + reason + "); kept it as " + aside +
                 " and started fresh settings");
    }

    // A file that goes bad while the game runs is set aside like one found bad at start.
    bool recover(int rc) {
        if (!isDamage(rc)) return false;
        setAside(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        Failure f = open();
        if (f.rc != SQLITE_OK)
            logError("settings: cannot make a fresh " + path_ + ": " + f.reason +
                     "; settings are kept in memory only for this session");
        return true;
    }

    static void bindText(sqlite3_stmt* s, int index, const std::string& text) {
        sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

    static std::string columnText(sqlite3_stmt* s, int column) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
    }

    std::optional<Row> read(const std::string& key) {
        if (!db_) {
            if (auto s = memory_.getString(key)) return Row{kString, *s};
            if (auto i = memory_.getInt(key)) return Row{kInt, std::to_string(*i)};
            return std::nullopt;
        }
        for (int attempt = 0;; ++attempt) {
            sqlite3_reset(select_);
            bindText(select_, 1, key);
            int rc = sqlite3_step(select_);
            std::optional<Row> row;
            if (rc == SQLITE_ROW) row = Row{columnText(select_, 0), columnText(select_, 1)};
            sqlite3_reset(select_);
            if (rc == SQLITE_ROW || rc == SQLITE_DONE) return row;
            if (attempt == 0 && recover(rc)) {
                if (!db_) return std::nullopt;
                continue;
            }
            report("could not read setting \"" + key + "\"", rc);
            return std::nullopt;
        }
    }

    // False when there is no file to write to (the caller keeps the value in memory).
    bool write(const std::string& key, const char* kind, const std::string& value) {
        if (!db_) return false;
        for (int attempt = 0;; ++attempt) {
            sqlite3_reset(upsert_);
            bindText(upsert_, 1, key);
            sqlite3_bind_text(upsert_, 2, kind, -1, SQLITE_STATIC);
            bindText(upsert_, 3, value);
            int rc = sqlite3_step(upsert_);
            sqlite3_reset(upsert_);
            if (rc == SQLITE_DONE) return true;
            if (attempt == 0 && recover(rc)) {
                if (!db_) return false;
                continue;
            }
            report("could not save setting \"" + key + "\"", rc);
            return true;
        }
    }

    // Errors while playing are logged, but a failing disk must not flood the log.
    void report(const std::string& what, int rc) {
        if (++errorsReported_ > kMaxReports) return;
        logError("settings: " + what + " in " + path_ + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) +
                 (errorsReported_ == kMaxReports ? " (further settings errors are not logged)" : ""));
    }

    static constexpr int kMaxReports = 20;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    MemorySettings memory_;  // only when no file can be used
    int errorsReported_ = 0;
};

}  // namespace

std::unique_ptr<SettingsStore> openSettings(const std::string& directory) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        logError("settings: cannot create the folder " + directory + ": " + ec.message() +
                 "; settings are kept in memory only for this session");
        return std::make_unique<MemorySettings>();
    }
    auto store = std::make_unique<SqliteSettings>((fs::path(directory) / "settings.db").string());
    store->start();
    return store;
}

std::string defaultDataDirectory() {
    // XDG says a relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/lodestar";
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::string(home) + "/.local/share/lodestar";
    return "./lodestar-data";
}

}  // namespace engine::backends
