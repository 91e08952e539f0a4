// The settings store on SQLite: one table of (key, kind, value) rows in <dir>/settings.db.
//
// Every write is a single autocommit statement, so it is its own transaction; with synchronous=FULL
// a crash leaves either the old value or the new one, never a torn row. Keys and values only ever
// travel as bound parameters.
//
// Only a file that SQLite proves damaged (not a database, a failed integrity check) is renamed to
// settings.db.broken-<time> — kept for whoever wants to look at it — and a fresh store takes its
// place. A healthy file that cannot be written (read-only, another user's, a full disk) is opened
// read-only: saved progress still shows and this session's changes live in memory. A file that
// cannot be opened at all is left alone and the session runs from memory.
//
// SQLite is loaded while the store is in use, not linked: after a frame or two without reads or
// writes the store closes the file and lets the library go (over a megabyte of its code is mapped
// while it is loaded), and opens them again at the next read or write.
#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <set>
#include <thread>

#include "../Backends.h"
#include "../LoadedLibrary.h"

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

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A file name as an SQLite URI path: the characters a URI gives meaning to are escaped.
std::string uriPath(const std::string& path) {
    std::string out = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

constexpr const char* kString = "string";
constexpr const char* kInt = "int";

// The SQLite functions the store uses, from the library loaded for as long as this lives.
struct Sqlite {
    LoadedLibrary library{{"libsqlite3.so.0", "libsqlite3.so"}, "SQLite"};
    decltype(&sqlite3_open_v2) open_v2 = nullptr;
    decltype(&sqlite3_close) close = nullptr;
    decltype(&sqlite3_shutdown) shutdown = nullptr;
    decltype(&sqlite3_extended_result_codes) extended_result_codes = nullptr;
    decltype(&sqlite3_busy_timeout) busy_timeout = nullptr;
    decltype(&sqlite3_db_readonly) db_readonly = nullptr;
    decltype(&sqlite3_exec) exec = nullptr;
    decltype(&sqlite3_prepare_v2) prepare_v2 = nullptr;
    decltype(&sqlite3_prepare_v3) prepare_v3 = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_reset) reset = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_bind_text) bind_text = nullptr;
    decltype(&sqlite3_column_text) column_text = nullptr;
    decltype(&sqlite3_column_bytes) column_bytes = nullptr;
    decltype(&sqlite3_errmsg) errmsg = nullptr;
    decltype(&sqlite3_errstr) errstr = nullptr;

    Sqlite() {
        library.bind(open_v2, "sqlite3_open_v2");
        library.bind(close, "sqlite3_close");
        library.bind(shutdown, "sqlite3_shutdown");
        library.bind(extended_result_codes, "sqlite3_extended_result_codes");
        library.bind(busy_timeout, "sqlite3_busy_timeout");
        library.bind(db_readonly, "sqlite3_db_readonly");
        library.bind(exec, "sqlite3_exec");
        library.bind(prepare_v2, "sqlite3_prepare_v2");
        library.bind(prepare_v3, "sqlite3_prepare_v3");
        library.bind(finalize, "sqlite3_finalize");
        library.bind(reset, "sqlite3_reset");
        library.bind(step, "sqlite3_step");
        library.bind(bind_text, "sqlite3_bind_text");
        library.bind(column_text, "sqlite3_column_text");
        library.bind(column_bytes, "sqlite3_column_bytes");
        library.bind(errmsg, "sqlite3_errmsg");
        library.bind(errstr, "sqlite3_errstr");
    }
    ~Sqlite() {
        if (usable()) shutdown();  // its caches and mutexes go before its code does
        library.close();
    }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    bool usable() const { return library.error().empty(); }
    std::string error() const { return library.error(); }
};

class SqliteSettings : public SettingsStore {
public:
    explicit SqliteSettings(std::string path) : path_(std::move(path)) {}
    ~SqliteSettings() override { close(); }
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    // Opens the file for writing; sets it aside only when it is damaged; read-only when it cannot be
    // written; memory only when it cannot be opened at all.
    void start() {
        lib_ = std::make_unique<Sqlite>();
        if (!lib_->usable()) {
            logError("settings: " + lib_->error() + "; settings are kept in memory only for this session");
            lib_.reset();
            return;
        }
        startFile();
        if (!db_) lib_.reset();
    }

    std::optional<std::string> getString(const std::string& key) override {
        wake();
        auto row = read(key);
        if (!row || row->kind != kString) return std::nullopt;
        return row->value;
    }

    std::optional<int> getInt(const std::string& key) override {
        wake();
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
        wake();
        if (write(key, kString, value)) return;
        memory_.setString(key, value);
        removed_.erase(key);
    }
    void setInt(const std::string& key, int value) override {
        wake();
        if (write(key, kInt, std::to_string(value))) return;
        memory_.setInt(key, value);
        removed_.erase(key);
    }

    void remove(const std::string& key) override {
        wake();
        removeKey(key);
    }

    // Closes the file and lets SQLite go once the store has not been used for a few frames.
    void rest() override {
        if (used_) {
            used_ = false;
            idleFrames_ = 0;
            return;
        }
        if (!db_ || ++idleFrames_ < kIdleFrames) return;
        close();
        lib_.reset();
        resting_ = true;
    }

private:
    static constexpr int kIdleFrames = 2;

    // Opens the file again after a rest, the way it was open before; where that fails the rest of the
    // session runs from memory.
    void wake() {
        used_ = true;
        if (!resting_) return;
        resting_ = false;
        lib_ = std::make_unique<Sqlite>();
        Failure f = lib_->usable() ? open(readOnly_ ? Access::Read : Access::Write, false) : Failure{SQLITE_ERROR, lib_->error()};
        if (f.rc == SQLITE_OK) return;
        lib_.reset();
        logError("settings: cannot open " + path_ + " again: " + f.reason +
                 "; settings are kept in memory only for the rest of this session");
    }

    void startFile() {
        Failure f = open(Access::Write);
        if (f.rc == SQLITE_OK) return;
        if (fileExists() && isDamage(f.rc)) {
            setAside(f.reason);
            f = open(Access::Write);
            if (f.rc == SQLITE_OK) return;
        } else if (fileExists()) {
            Failure r = open(Access::Read);
            if (r.rc == SQLITE_OK) {
                readOnly_ = true;
                logError("settings: " + path_ + " cannot be written (" + f.reason +
                         "): saved progress is shown, but new progress cannot be saved in this session");
                return;
            }
            if (isDamage(r.rc)) {
                setAside(r.reason);
                f = open(Access::Write);
                if (f.rc == SQLITE_OK) return;
            }
        }
        logError("settings: cannot use " + path_ + ": " + f.reason +
                 "; settings are kept in memory only for this session");
    }
    void removeKey(const std::string& key) {
        if (!db_ || readOnly_) {
            memory_.remove(key);
            removed_.insert(key);
            return;
        }
        for (int attempt = 0;; ++attempt) {
            lib_->reset(delete_);
            bindText(delete_, 1, key);
            int rc = lib_->step(delete_);
            lib_->reset(delete_);
            if (rc == SQLITE_DONE) return;
            if (attempt == 0 && recover(rc)) {
                if (!db_) return memory_.remove(key);
                continue;
            }
            report("could not remove setting \"" + key + "\"", rc);
            return;
        }
    }

    struct Row {
        std::string kind, value;
    };
    struct Failure {
        int rc = SQLITE_OK;
        std::string reason;
    };
    enum class Access { Write, Read };

    bool fileExists() const {
        std::error_code ec;
        return fs::exists(path_, ec);
    }

    Failure fail(int rc) {
        Failure f{rc, db_ ? lib_->errmsg(db_) : lib_->errstr(rc)};
        if (f.rc == SQLITE_OK) f.rc = SQLITE_ERROR;
        close();
        return f;
    }

    // Runs one statement of the set-up, retrying while other instances hold the file: switching the
    // journal mode takes the whole file, and SQLite reports that at once instead of waiting.
    int execPatiently(const char* sql) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            int rc = lib_->exec(db_, sql, nullptr, nullptr, nullptr);
            if (!isBusy(rc) || std::chrono::steady_clock::now() > deadline) return rc;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The first text of a one-row query ("" when none), or the error.
    int queryText(const char* sql, std::string& out) {
        sqlite3_stmt* s = nullptr;
        int rc = lib_->prepare_v2(db_, sql, -1, &s, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = lib_->step(s);
        if (rc == SQLITE_ROW) out = columnText(s, 0);
        lib_->finalize(s);
        return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // `check`: run the quick integrity check (at start; a file reopened after a rest was checked then).
    Failure open(Access access, bool check = true) {
        close();
        if (access == Access::Write) {
            int rc = lib_->open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
            lib_->extended_result_codes(db_, 1);
            lib_->busy_timeout(db_, 2000);
            if (lib_->db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY);
            std::string mode;
            rc = queryText("PRAGMA journal_mode", mode);
            if (rc == SQLITE_OK && mode != "wal") rc = execPatiently("PRAGMA journal_mode=WAL");
            for (const char* sql : {"PRAGMA synchronous=FULL",
                                    "CREATE TABLE IF NOT EXISTS settings("
                                    "key TEXT PRIMARY KEY, kind TEXT NOT NULL, value TEXT NOT NULL)"})
                if (rc == SQLITE_OK) rc = execPatiently(sql);
            if (rc != SQLITE_OK) return fail(rc);
        } else {
            // Read-only: first as a normal reader; where even the shared-memory file of the journal
            // cannot be made (another user's folder, a full disk), as a file nobody changes.
            int rc = SQLITE_CANTOPEN;
            for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
                close();
                rc = lib_->open_v2((uriPath(path_) + query).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                     nullptr);
                if (rc != SQLITE_OK) continue;
                lib_->extended_result_codes(db_, 1);
                lib_->busy_timeout(db_, 2000);
                std::string mode;
                rc = queryText("PRAGMA journal_mode", mode);
                if (rc == SQLITE_OK || isDamage(rc)) break;
            }
            if (rc != SQLITE_OK) return fail(rc);
        }
        // A file can open fine and still have damaged pages; a quick check finds them now rather
        // than in the middle of play.
        std::string verdict = "ok";
        int rc = check ? queryText("PRAGMA quick_check", verdict) : SQLITE_OK;
        if (rc != SQLITE_OK) return fail(rc);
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
            rc = lib_->prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
        }
        return {};
    }

    void close() {
        for (sqlite3_stmt** s : {&select_, &upsert_, &delete_}) {
            if (*s) lib_->finalize(*s);
            *s = nullptr;
        }
        if (db_) lib_->close(db_);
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
        setAside(db_ ? lib_->errmsg(db_) : lib_->errstr(rc));
        Failure f = open(Access::Write);
        if (f.rc != SQLITE_OK)
            logError("settings: cannot make a fresh " + path_ + ": " + f.reason +
                     "; settings are kept in memory only for this session");
        return true;
    }

    void bindText(sqlite3_stmt* s, int index, const std::string& text) {
        lib_->bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

    std::string columnText(sqlite3_stmt* s, int column) {
        auto* text = reinterpret_cast<const char*>(lib_->column_text(s, column));
        return text ? std::string(text, static_cast<std::size_t>(lib_->column_bytes(s, column))) : std::string();
    }

    std::optional<Row> read(const std::string& key) {
        // This session's own changes come first where they cannot reach the file.
        if (!db_ || readOnly_) {
            if (auto s = memory_.getString(key)) return Row{kString, *s};
            if (auto i = memory_.getInt(key)) return Row{kInt, std::to_string(*i)};
            if (!db_ || removed_.count(key)) return std::nullopt;
        }
        for (int attempt = 0;; ++attempt) {
            lib_->reset(select_);
            bindText(select_, 1, key);
            int rc = lib_->step(select_);
            std::optional<Row> row;
            if (rc == SQLITE_ROW) row = Row{columnText(select_, 0), columnText(select_, 1)};
            lib_->reset(select_);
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
        if (!db_ || readOnly_) return false;
        for (int attempt = 0;; ++attempt) {
            lib_->reset(upsert_);
            bindText(upsert_, 1, key);
            lib_->bind_text(upsert_, 2, kind, -1, SQLITE_STATIC);
            bindText(upsert_, 3, value);
            int rc = lib_->step(upsert_);
            lib_->reset(upsert_);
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
        logError("settings: " + what + " in " + path_ + ": " + (db_ ? lib_->errmsg(db_) : lib_->errstr(rc)) +
                 (errorsReported_ == kMaxReports ? " (further settings errors are not logged)" : ""));
    }

    static constexpr int kMaxReports = 20;
    std::string path_;
    std::unique_ptr<Sqlite> lib_;  // loaded while the file is open
    bool resting_ = false;         // the file was closed while unused, to be opened again
    bool used_ = false;            // read or written since the last rest()
    int idleFrames_ = 0;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    bool readOnly_ = false;
    MemorySettings memory_;        // this session's settings where no file takes them
    std::set<std::string> removed_;  // and the keys it removed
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
