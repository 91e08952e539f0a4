#pragma once
// Other processes for the settings tests: a body run in a child of its own (a session of the game
// with its own stderr), and another program holding the settings file locked.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace backend_tests {

// Runs `body` in a child process; returns its exit status and what it wrote to stderr.
struct ChildRun {
    int status = -1;
    std::string errors;
};
template <class Body>
ChildRun inChild(Body body) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        dup2(out[1], 2);
        int rc = body();
        _exit(rc);
    }
    close(out[1]);
    ChildRun r;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.errors.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// Another program that has the settings file open in a process of its own and holds it locked
// (having set the integers "best" to 900 and "wins" to 10) until released.
class ForeignLock {
public:
    enum class Kind {
        Writer,     // a write transaction: other writers wait, readers go on
        Exclusive,  // the whole file, in exclusive locking mode: nobody else may even read
    };
    // Returns once the lock is held; `held()` is false when it could not be taken.
    ForeignLock(const std::string& db, Kind kind) {
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(go[1]);
            sqlite3* conn = nullptr;
            bool ok = sqlite3_open(db.c_str(), &conn) == SQLITE_OK;
            if (kind == Kind::Exclusive)
                ok = ok && sqlite3_exec(conn, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            ok = ok && sqlite3_exec(conn, kind == Kind::Exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr,
                                    nullptr, nullptr) == SQLITE_OK;
            ok = ok && sqlite3_exec(conn, "INSERT OR REPLACE INTO settings VALUES('best', 'int', '900'), "
                                          "('wins', 'int', '10')",
                                    nullptr, nullptr, nullptr) == SQLITE_OK;
            char c = ok ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            (void)!read(go[0], &c, 1);
            sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(conn);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        char c = 'n';
        held_ = pid_ > 0 && read(ready[0], &c, 1) == 1 && c == 'y';
        close(ready[0]);
    }
    ~ForeignLock() { release(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    bool held() const { return held_; }
    // Commits, closes the file and waits for the program to end.
    void release() {
        if (pid_ <= 0) return;
        close(go_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
};

}  // namespace backend_tests
