// Every write the store makes runs inside a write transaction on this connection, and with
// synchronous=FULL a crash leaves either the old rows or the new ones, never a torn row. Keys and
// values only ever travel as bound parameters.
#include "SettingsFile.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>
#include <utility>

namespace engine::backends {
namespace {

namespace fs = std::filesystem;

// Local time to the second, such as 20250314-090502. Two calls within one second give the same
// text, which is why setAside still has to look for a free name.
std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A file name as an SQLite URI path: the characters a URI gives meaning to are escaped.
std::string uriPath(const std::string& path) {
    std::string out = "file:";
    // The bytes are taken as unsigned: a UTF-8 byte such as 0xC3 in a signed char would be
    // negative, miss the 0x7f test and print as more than two hex digits. "a?b" becomes
    // "file:a%3Fb".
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

std::string columnText(sqlite3_stmt* s, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    // The byte count is asked for after the text, so it measures the text form, and zero bytes
    // inside a value survive. An SQL NULL comes out as an empty string.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

}  // namespace

// Our own handles are closed before the other's are taken, and the other is left with null ones,
// so its destructor frees nothing twice. The move constructor comes through here too, with nothing
// open yet.
SettingsFile& SettingsFile::operator=(SettingsFile&& other) noexcept {
    if (this == &other) return *this;
    close();
    path_ = std::move(other.path_);
    access_ = other.access_;
    db_ = std::exchange(other.db_, nullptr);
    select_ = std::exchange(other.select_, nullptr);
    upsert_ = std::exchange(other.upsert_, nullptr);
    delete_ = std::exchange(other.delete_, nullptr);
    return *this;
}

bool SettingsFile::exists() const {
    std::error_code ec;
    return fs::exists(path_, ec);
}

// The reason is worked out before close(), because why() reads the error from the open connection.
// SQLITE_OK is turned into SQLITE_ERROR so that a Failure made here never passes for success.
SettingsFile::Failure SettingsFile::fail(int rc) {
    Failure f{rc, why(rc)};
    if (f.rc == SQLITE_OK) f.rc = SQLITE_ERROR;
    close();
    return f;
}

int SettingsFile::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

// Switching the journal mode takes the whole file, and SQLite reports that at once instead of
// waiting for the busy timeout: such set-up statements are retried while other copies hold the file.
int SettingsFile::execPatiently(const char* sql, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int rc = exec(sql);
        // The deadline is looked at after a try, so the statement runs at least once even with a
        // wait of 0. Errors other than busy or locked return at once.
        if (!isBusy(rc) || std::chrono::steady_clock::now() > deadline) return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The first text of a one-row query ("" when none), or the error.
int SettingsFile::queryText(const char* sql, std::string& out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s);
    // Without a row `out` keeps what the caller put in it; open() relies on this by starting its
    // verdict at "ok".
    if (rc == SQLITE_ROW) out = columnText(s, 0);
    sqlite3_finalize(s);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

SettingsFile::Failure SettingsFile::openForWriting(int waitMs) {
    // SQLite may hand back a connection even when opening fails; fail() closes it.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, waitMs);
    // SQLite quietly opens a file it may not write read-only; that is no store to save in.
    if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY);
    std::string mode;
    // The mode is asked for first because only the switch needs the whole file: one already in WAL
    // mode opens without competing for it.
    rc = queryText("PRAGMA journal_mode", mode);
    if (rc == SQLITE_OK && mode != "wal") rc = execPatiently("PRAGMA journal_mode=WAL", waitMs);
    // synchronous belongs to the connection, not the file, so it is set at every open. After the
    // first error the remaining statements are skipped.
    for (const char* sql : {"PRAGMA synchronous=FULL",
                            "CREATE TABLE IF NOT EXISTS settings("
                            "key TEXT PRIMARY KEY, kind TEXT NOT NULL, value TEXT NOT NULL)"})
        if (rc == SQLITE_OK) rc = execPatiently(sql, waitMs);
    return rc == SQLITE_OK ? Failure{} : fail(rc);
}

// First as a normal reader; where even the shared-memory file of the journal cannot be made
// (another user's folder, a full disk) or another program holds the file, as a file nobody changes.
SettingsFile::Failure SettingsFile::openReadOnly(int waitMs) {
    int rc = SQLITE_CANTOPEN;
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        // Frees the connection left by the first try before db_ is overwritten.
        close();
        // The query is added after escaping, so its "?" is the only one SQLite sees as a
        // separator.
        rc = sqlite3_open_v2((uriPath(path_) + query).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) continue;
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, waitMs);
        std::string mode;
        rc = queryText("PRAGMA journal_mode", mode);
        // Damage ends the loop as success does: the caller needs that code to decide on setting
        // the file aside, and a second try could replace it with another.
        if (rc == SQLITE_OK || isDamage(rc)) break;
    }
    return rc == SQLITE_OK ? Failure{} : fail(rc);
}

SettingsFile::Failure SettingsFile::open(Access access, bool check, int waitMs) {
    close();
    access_ = access;
    Failure f = access == Access::Write ? openForWriting(waitMs) : openReadOnly(waitMs);
    if (!f.ok()) return f;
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
        // Preparing also proves that the table and its columns exist: a database opened read-only
        // without them fails here.
        rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    return {};
}

void SettingsFile::close() {
    // Statements go first, since sqlite3_close refuses a connection that still has some.
    // Everything is nulled, so closing again does nothing.
    for (sqlite3_stmt** s : {&select_, &upsert_, &delete_}) {
        if (*s) sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SettingsFile::bindText(sqlite3_stmt* s, int index, const std::string& text) {
    // SQLITE_TRANSIENT has SQLite copy the text, so the caller's string need not outlive the call.
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

int SettingsFile::read(const std::string& key, Row& row) {
    sqlite3_reset(select_);
    bindText(select_, 1, key);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) row = Row{columnText(select_, 0), columnText(select_, 1)};
    // Resetting ends the read, which would otherwise hold its snapshot of the file open. The row
    // has been copied by then.
    sqlite3_reset(select_);
    return rc;
}

int SettingsFile::write(const std::string& key, const char* kind, const std::string& value) {
    sqlite3_reset(upsert_);
    bindText(upsert_, 1, key);
    // `kind` is not copied, so it must stay valid through the step below.
    sqlite3_bind_text(upsert_, 2, kind, -1, SQLITE_STATIC);
    bindText(upsert_, 3, value);
    int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    return rc;
}

// Erasing a key that is not there also gives SQLITE_DONE.
int SettingsFile::erase(const std::string& key) {
    sqlite3_reset(delete_);
    bindText(delete_, 1, key);
    int rc = sqlite3_step(delete_);
    sqlite3_reset(delete_);
    return rc;
}

// IMMEDIATE takes the write lock before the first read, so no other copy can change a value
// between reading it and writing it back.
int SettingsFile::begin() { return exec("BEGIN IMMEDIATE"); }
int SettingsFile::commit() { return exec("COMMIT"); }
void SettingsFile::rollback() {
    // Some errors, a full disk among them, can make SQLite roll back by itself. Autocommit is then
    // on again and there is nothing to undo, so calling this twice, or after a failed begin(), is
    // harmless.
    if (db_ && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
}

bool SettingsFile::setAside(const std::string& reason) {
    close();
    std::string aside = path_ + ".broken-" + timestamp();
    std::error_code ec;
    // A name already taken gets a counter: "-1", then "-2", after the time.
    for (int n = 1; fs::exists(aside, ec); ++n) aside = path_ + ".broken-" + timestamp() + "-" + std::to_string(n);
    fs::rename(path_, aside, ec);
    if (ec) {
        std::cerr << "[error] settings: " << path_ << " is unusable (" << reason
                  << ") and could not be moved aside: " << ec.message() << "\n";
        return false;
    }
    // SQLite finds a journal by the database's name plus a suffix, so these must follow the
    // rename: left behind, they would lie beside the fresh file under its name.
    for (const char* journal : {"-wal", "-journal"}) {
        std::error_code jec;
        if (fs::exists(path_ + journal, jec)) fs::rename(path_ + journal, aside + journal, jec);
    }
    std::error_code sec;
    // The -shm file is only an index of the WAL, which SQLite rebuilds.
    fs::remove(path_ + "-shm", sec);
    std::cerr << "[error] settings: " << path_ << " is damaged or unreadable (" << reason << "); kept it as "
              << aside << " and started fresh settings\n";
    return true;
}

std::string SettingsFile::readOnlyReason() const {
    if (access(path_.c_str(), W_OK) != 0) {
        if (errno == EROFS) return "it is on a read-only file system";
        if (errno == EACCES || errno == EPERM) return "this user may not write the file";
    }
    const std::string folder = fs::path(path_).parent_path().string();
    // A bare file name has an empty parent path, which stands for the current folder.
    if (access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
        return "this user may not write its folder, where the file's journal is kept";
    return "it opened read-only";
}

std::string SettingsFile::why(int rc) const {
    // The low byte is the primary code: SQLITE_IOERR_WRITE, 778, gives 10, SQLITE_IOERR.
    switch (rc & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM: return readOnlyReason();
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "another program is holding it locked";
        case SQLITE_CANTOPEN:
            if (exists() && access(path_.c_str(), R_OK) != 0) return "this user may not read the file";
            break;
        default: break;
    }
    // The connection describes only its latest error, so its message is used only if that is still
    // `rc`; otherwise the general text for the code serves.
    if (db_ && sqlite3_errcode(db_) == rc) {
        // An input/output error is often a full disk underneath.
        const int error = sqlite3_system_errno(db_);
        if (error == ENOSPC || error == EFBIG || error == EDQUOT) return "the disk is full";
        return sqlite3_errmsg(db_);
    }
    return sqlite3_errstr(rc);
}

}  // namespace engine::backends
