#pragma once
// A small HTTP server on the loopback address for the download tests: each path answers the way
// a test sets it up, including the ways real servers go wrong (no length, a lying length, endless
// bodies, stalls, redirects). Each connection gets its own thread, so one stalled answer never
// holds up the others.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    struct Response {
        int status = 200;
        std::string body{};
        std::string contentType = "application/octet-stream";
        bool sendLength = true;        // false: no Content-Length, the body ends when the server closes
        double secondsBeforeBody = 0;  // wait after the headers
        bool stall = false;            // send the headers, then nothing until the client goes away
        std::string location{};        // with a 3xx status: where to go
        std::uint64_t endlessBytes = 0;  // then this many bytes more (without a length), sent as they go
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void route(const std::string& path, Response response);
    std::string url(const std::string& path) const;
    int port() const { return port_; }

    // Requests seen so far, by path, and stalled answers whose client hung up.
    std::vector<std::string> requests() const;
    int clientsGone() const;
    // Waits (up to `seconds`) until `count` requests have come in.
    bool waitForRequests(std::size_t count, double seconds = 10) const;
    bool waitForClientsGone(int count, double seconds = 10) const;

private:
    void serve();
    void answer(int socket);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    int clientsGone_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Response> routes_;
    std::vector<std::string> requests_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};
