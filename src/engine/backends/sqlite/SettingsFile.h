#pragma once
// One connection to the settings file, settings.db: a table of (key, kind, value) rows. Opening
// (for writing, or read-only), the statements the store uses, the write transaction, and setting a
// damaged file aside. What a store does with it — this session's changes, retries, messages — is
// SqliteSettings'.
#include <sqlite3.h>

#include <string>

namespace engine::backends {

class SettingsFile {
public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}
    ~SettingsFile() { close(); }
    SettingsFile(SettingsFile&& other) noexcept { *this = std::move(other); }
    SettingsFile& operator=(SettingsFile&& other) noexcept;
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    struct Failure {
        int rc = SQLITE_OK;
        std::string reason;  // for the player: what is wrong, in plain words
        bool ok() const { return rc == SQLITE_OK; }
    };
    enum class Access { Write, Read };
    // Opens the file, closing what was open. `check`: run the quick integrity check too (a file
    // that opens fine may still have damaged pages). Other copies holding the file are waited for
    // up to `waitMs`.
    Failure open(Access access, bool check, int waitMs);
    void close();
    // How long statements wait for other copies holding the file from now on.
    void setWait(int waitMs) {
        if (db_) sqlite3_busy_timeout(db_, waitMs);
    }

    bool isOpen() const { return db_ != nullptr; }
    bool writable() const { return db_ && access_ == Access::Write; }
    const std::string& path() const { return path_; }
    bool exists() const;

    struct Row {
        std::string kind, value;
    };
    // SQLITE_ROW (with `row`), SQLITE_DONE when there is none, or the error.
    int read(const std::string& key, Row& row);
    int write(const std::string& key, const char* kind, const std::string& value);  // SQLITE_DONE or the error
    int erase(const std::string& key);                                             // SQLITE_DONE or the error

    // A write transaction taken at once (other copies wait for it, it waits for them up to the
    // busy timeout), and its end.
    int begin();
    int commit();
    void rollback();

    // Renames the file (and its journal) to settings.db.broken-<time>, kept for whoever wants to look
    // at it, so that a fresh one can be made in its place. False (and a message) when it cannot.
    bool setAside(const std::string& reason);

    // What went wrong with `rc`, in plain words (the file's permissions, a full disk, a lock).
    std::string why(int rc) const;

    static bool isDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }
    static bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

private:
    Failure fail(int rc);
    Failure openForWriting(int waitMs);
    Failure openReadOnly(int waitMs);
    int exec(const char* sql);
    int execPatiently(const char* sql, int waitMs);
    int queryText(const char* sql, std::string& out);
    void bindText(sqlite3_stmt* s, int index, const std::string& text);
    std::string readOnlyReason() const;

    std::string path_;
    Access access_ = Access::Write;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
};

}  // namespace engine::backends
