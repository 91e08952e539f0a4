// Web downloads on libcurl: one worker thread drives every transfer through curl's multi
// interface, so the game thread only hands requests over and picks up what finished. Every
// transfer is bounded: http and https only (redirects included), a size cap counted as the bytes
// arrive, a connect and a total time limit. A cancel stops a transfer at once, whatever the server
// is doing; so does shutting down.
//
// libcurl (and the TLS, Kerberos and LDAP libraries it brings) is loaded with the first download,
// not when the program starts: a session that downloads nothing never maps it. Its header gives
// the types and constants; the functions come from the library as it loads.
#include <curl/curl.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../Backends.h"
#include "../LoadedLibrary.h"
#include "../sdl/DecodeImage.h"

namespace engine::backends {
namespace {

// Function pointers for the part of curl's API used here. Each type comes from the header through
// decltype, so a call with the wrong arguments fails to compile even though the function is looked
// up by name at run time. The pointers may be called only while error is empty.
struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_setopt) multi_setopt = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    std::string error;  // why it could not be loaded ("" when it was)

    // Loaded once for the whole process, and kept.
    static const CurlLibrary& get() {
        // C++ runs a static local's initialiser once, even when several threads arrive together,
        // so the game thread and the worker can both call get() without a lock. A failed load is
        // kept as well: later calls return the same error and do not try again.
        static const CurlLibrary library = load();
        return library;
    }

private:
    static CurlLibrary load() {
        CurlLibrary c;
        LoadedLibrary library({"libcurl.so.4", "libcurl-gnutls.so.4"}, "libcurl");
        library.bind(c.global_init, "curl_global_init");
        library.bind(c.multi_init, "curl_multi_init");
        library.bind(c.multi_setopt, "curl_multi_setopt");
        library.bind(c.multi_cleanup, "curl_multi_cleanup");
        library.bind(c.multi_wakeup, "curl_multi_wakeup");
        library.bind(c.multi_add_handle, "curl_multi_add_handle");
        library.bind(c.multi_remove_handle, "curl_multi_remove_handle");
        library.bind(c.multi_perform, "curl_multi_perform");
        library.bind(c.multi_info_read, "curl_multi_info_read");
        library.bind(c.multi_poll, "curl_multi_poll");
        library.bind(c.easy_init, "curl_easy_init");
        library.bind(c.easy_setopt, "curl_easy_setopt");
        library.bind(c.easy_cleanup, "curl_easy_cleanup");
        library.bind(c.easy_getinfo, "curl_easy_getinfo");
        library.bind(c.easy_strerror, "curl_easy_strerror");
        c.error = library.error();
        // global_init is called only when the library reported no error, since otherwise its
        // pointer may be unset. Running it inside load() puts it ahead of every other curl call,
        // as curl requires.
        if (c.error.empty() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "libcurl does not start";
        return c;
    }
};

// Two threads share this object. The caller's thread starts, cancels and collects; the worker in
// run() owns every Transfer and does all the curl work on them. They meet only in the queues under
// mutex_, and multi_wakeup cuts the worker's wait short when a queue has changed. A null multi_
// means that no worker exists.
class CurlDownloader final : public Downloader {
public:
    explicit CurlDownloader(const DownloadLimits& limits) : limits_(limits) {}

    // The order matters: the worker must have left run(), where it drops its remaining transfers,
    // before the multi handle they were attached to is freed. The lock is released before the
    // wakeup and the join, because the worker needs it to see stop_.
    ~CurlDownloader() override {
        if (!multi_) return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl().multi_wakeup(multi_);
        worker_.join();
        curl().multi_cleanup(multi_);
    }

    void start(std::uint64_t id, const std::string& url, Kind kind) override {
        std::string why;
        // multi_ is read without the lock, so start, cancel and destruction belong on one thread.
        // A failed begin leaves multi_ null and is reported through finished() like any other
        // failed download; the next start tries again.
        if (!multi_ && !begin(why)) {
            std::lock_guard lock(mutex_);
            done_.push_back({id, "web downloads are not available: " + why, {}, {}});
            return;
        }
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back({id, url, kind});
        }
        // A wakeup sent while the worker is not polling is remembered by curl and ends its next
        // poll at once, so a request queued in between is not left waiting.
        curl().multi_wakeup(multi_);
    }

    // A cancelled transfer that is still running gives no Result. One that has already finished
    // keeps its Result in done_, so the caller can still receive an id after cancelling it.
    void cancel(std::uint64_t id) override {
        if (!multi_) return;
        {
            std::lock_guard lock(mutex_);
            cancelled_.push_back(id);
        }
        curl().multi_wakeup(multi_);
    }

    // The swap leaves done_ empty, so each Result is handed out once, and the lock is held only
    // for an exchange of pointers.
    std::vector<Result> finished() override {
        std::lock_guard lock(mutex_);
        std::vector<Result> out;
        out.swap(done_);
        return out;
    }

private:
    static const CurlLibrary& curl() { return CurlLibrary::get(); }

    struct Job {
        std::uint64_t id;
        std::string url;
        Kind kind;
    };
    // curl keeps raw pointers to this object and to its error buffer, so it must stay at one
    // address until its easy handle is cleaned up. Holding it by unique_ptr ensures that: moving
    // the pointer into the map does not move the Transfer.
    struct Transfer {
        Job job;
        CURL* easy = nullptr;
        std::string body;
        std::size_t cap = 0;
        bool tooLarge = false;
        char error[CURL_ERROR_SIZE] = {};
    };

    // curl and the worker start with the first download, so a run that downloads nothing spends
    // nothing on them.
    bool begin(std::string& why) {
        if (!curl().error.empty()) {
            why = curl().error;
            return false;
        }
        sdl::prepareDecoders();
        CURLM* multi = curl().multi_init();
        if (!multi) {
            why = "curl_multi_init failed";
            return false;
        }
        // Transfers beyond six connections in all, or four to one host, wait inside curl until a
        // connection is free.
        curl().multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 6L);
        curl().multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 4L);
        // Set before the thread starts, because run() uses multi_ without taking the lock.
        multi_ = multi;
        try {
            worker_ = std::thread([this] { run(); });
        } catch (const std::exception& e) {
            curl().multi_cleanup(multi_);
            // Back to null, so that the destructor does not join a thread that never started.
            multi_ = nullptr;
            why = e.what();
            return false;
        }
        return true;
    }

    // curl's write callback, called on the worker from within multi_perform. A piece that would
    // pass the cap is refused whole: with a cap of 1000 and 900 bytes held, 200 more make 1100 and
    // none are kept, while 100 more are accepted.
    static std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // Counted as the bytes arrive: a server that sends no length, or a wrong one, is capped too.
        if (t->body.size() + n > t->cap) {
            // curl reports the refused piece as a plain write error; this flag lets outcome() name
            // the size as the cause.
            t->tooLarge = true;
            return 0;  // curl stops the transfer
        }
        t->body.append(data, n);
        return n;
    }

    // Builds the transfer and hands it to the multi handle. On failure the returned object has a
    // null easy, which run() turns into an error Result.
    std::unique_ptr<Transfer> transfer(Job job) {
        auto t = std::make_unique<Transfer>();
        t->job = std::move(job);
        t->cap = t->job.kind == Kind::Text ? limits_.maxTextBytes : limits_.maxImageBytes;
        CURL* e = curl().easy_init();
        if (!e) return t;
        t->easy = e;
        curl().easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
        curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl().easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectSeconds * 1000));
        // curl takes whole milliseconds and reads a total of 0 as no limit, so totalSeconds must
        // come to at least one millisecond to bound anything.
        curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalSeconds * 1000));
        // Lets curl give up early when the server announces a longer body; receive() covers the
        // rest.
        curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
        curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // compressed bodies are capped once unpacked
        curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlDownloader::receive);
        curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        // Keeps curl from using signals for its timeouts, which is unsuitable in a program with
        // several threads.
        curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(e, CURLOPT_USERAGENT, "Lodestar");
        curl().easy_setopt(e, CURLOPT_PRIVATE, t.get());
#if LIBCURL_VERSION_NUM >= 0x075700
        // Cancelling during a name lookup does not wait for the lookup to end.
        curl().easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
        if (curl().multi_add_handle(multi_, e) != CURLM_OK) {
            curl().easy_cleanup(e);
            t->easy = nullptr;
        }
        return t;
    }

    void drop(Transfer& t) {
        if (!t.easy) return;
        // curl wants a handle taken out of the multi handle before it is cleaned up. This also
        // ends a transfer that is still under way.
        curl().multi_remove_handle(multi_, t.easy);
        curl().easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    // The checks run from the most specific cause to the least. Size comes before the general curl
    // error, since an overrun also arrives as an error code. The status comes after it, because
    // curl counts a 404 page as a successful transfer. Must be called before drop(), which closes
    // the handle the status is read from.
    Result outcome(Transfer& t, CURLcode code) {
        Result r;
        r.id = t.job.id;
        long status = 0;
        if (t.easy) curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (!t.easy) {
            r.error = "the download could not be started";
        } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            r.error = "more than the " + std::to_string(t.cap) + " bytes accepted";
        } else if (code != CURLE_OK) {
            r.error = t.error[0] ? std::string(t.error) : std::string(curl().easy_strerror(code));
        } else if (status < 200 || status > 299) {
            r.error = "HTTP " + std::to_string(status);
        } else if (t.job.kind == Kind::Image) {
            r.image = sdl::decodeImage(t.body, limits_, r.error);
        } else {
            r.text = std::move(t.body);
        }
        return r;
    }

    void run() {
        std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
        for (;;) {
            std::vector<Job> incoming;
            std::vector<std::uint64_t> cancelled;
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                // Both queues are emptied in one locked step and worked through unlocked, so
                // callers never wait on curl.
                incoming.swap(incoming_);
                cancelled.swap(cancelled_);
            }
            for (auto& job : incoming) {
                auto t = transfer(std::move(job));
                if (!t->easy) {
                    Result r = outcome(*t, CURLE_FAILED_INIT);
                    std::lock_guard lock(mutex_);
                    done_.push_back(std::move(r));
                    continue;
                }
                transfers[t->job.id] = std::move(t);
            }
            // Cancels are handled after the new jobs, so a download started and cancelled between
            // two rounds is found in the map and dropped.
            for (auto id : cancelled)
                if (auto it = transfers.find(id); it != transfers.end()) {
                    drop(*it->second);
                    transfers.erase(it);
                }

            int running = 0;
            curl().multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl().multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* raw = nullptr;
                curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                // Copied now, because the message belongs to curl and is no longer valid once
                // drop() removes its handle.
                const CURLcode code = msg->data.result;
                auto it = raw ? transfers.find(raw->job.id) : transfers.end();
                if (it == transfers.end()) continue;
                Result r = outcome(*it->second, code);  // images are decoded here, off the game thread
                drop(*it->second);
                transfers.erase(it);
                // Locked only after outcome() has returned, so a slow image decode does not hold
                // up finished().
                std::lock_guard lock(mutex_);
                done_.push_back(std::move(r));
            }
            // Sleeps until a socket is ready, a wakeup comes or a second has passed; curl shortens
            // the wait itself when one of its own timers is due sooner.
            curl().multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Reached only through stop_. Unfinished transfers are detached here without a Result,
        // which leaves the multi handle empty for the destructor to free.
        for (auto& [id, t] : transfers) drop(*t);
    }

    DownloadLimits limits_;
    CURLM* multi_ = nullptr;
    std::thread worker_;
    // Guards stop_ and the three queues below. limits_ needs no lock, as it does not change after
    // construction.
    std::mutex mutex_;
    bool stop_ = false;
    std::vector<Job> incoming_;
    std::vector<std::uint64_t> cancelled_;
    std::vector<Result> done_;
};

}  // namespace

// Loads nothing and starts no thread; a missing libcurl first shows in the Result of a download.
std::unique_ptr<Downloader> createDownloader(const DownloadLimits& limits) {
    return std::make_unique<CurlDownloader>(limits);
}

}  // namespace engine::backends
