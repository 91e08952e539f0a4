/*
 * Runs an HTTP server on a free port of 127.0.0.1. The constructor starts an accepting thread,
 * which gives each connection its own thread to read one request, send one answer and close. Tests
 * call in from other threads meanwhile, so one mutex guards the routes, the request log, the count
 * of hung-up clients and the connection threads. A change to the log or the count signals the
 * condition variable that the two wait functions sleep on.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// send() may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE could
// end the whole test process.
bool sendAll(int socket, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

LoopbackServer::LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("no socket for the loopback server");
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the system pick a free port, so servers running side by side don't collide;
    // getsockname() then tells which one it was.
    addr.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 64) != 0)
        throw std::runtime_error("the loopback server cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because serve() uses the listening socket straight away.
    acceptor_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    // Set before the shutdown, so that when accept() fails, serve() sees the flag and returns
    // instead of trying again.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // Once the acceptor has ended, nothing adds to the connection list any more, so the swap below
    // catches every thread. They are joined without the lock because answer() may still need it to
    // finish.
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& t : connections) t.join();
}

void LoopbackServer::route(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    // Setting a path again replaces its answer for later requests; one already being sent works
    // from its own copy.
    routes_[path] = std::move(response);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LoopbackServer::clientsGone() const {
    std::lock_guard lock(mutex_);
    return clientsGone_;
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackServer::waitForRequests(std::size_t count, double seconds) const {
    std::unique_lock lock(mutex_);
    // Returns at once when the count is already reached, and false if the time runs out first. The
    // lock is released while waiting, so connection threads can get in.
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return requests_.size() >= count; });
}

bool LoopbackServer::waitForClientsGone(int count, double seconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return clientsGone_ >= count; });
}

void LoopbackServer::serve() {
    while (!stopping_) {
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) {
            if (stopping_) return;
            continue;
        }
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, client] {
            answer(client);
            ::close(client);
        });
    }
}

void LoopbackServer::answer(int socket) {
    // The request line and headers; the tests only ever send GET without a body.
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the headers, which may arrive split over several reads.
    // The size limit stops a client that never sends one.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{socket, POLLIN, 0};
        // Waits in slices of 100 ms, so a silent client can't keep the destructor waiting on this
        // thread.
        if (::poll(&p, 1, 100) <= 0) {
            if (stopping_) return;
            continue;
        }
        ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const auto firstSpace = request.find(' ');
    // The path lies between the first two spaces: "GET /a HTTP/1.1" has them at 3 and 6, giving
    // two characters from 4, "/a". A query string stays part of it and must match the route too.
    const auto secondSpace = request.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return;
    const std::string path = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);

    Response r;
    {
        // Logging and lookup share one lock, and the answer is copied out so that slow sending
        // never holds it. The request counts as seen before any byte of the answer goes out.
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
        auto it = routes_.find(path);
        if (it != routes_.end()) r = it->second;
        else r = Response{404, "no such page", "text/plain"};
    }
    changed_.notify_all();

    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\nConnection: close\r\n";
    if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
    // Stalled and endless answers go without a length even when sendLength is set; for these the
    // client can only tell the end by the connection closing.
    if (r.sendLength && !r.stall && r.endlessBytes == 0) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    head += "\r\n";
    if (!sendAll(socket, head)) return;

    auto waitOrHangUp = [&](double seconds) {
        // True when the client went away while we waited.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            pollfd p{socket, POLLIN, 0};
            // Readable means either more data, which is read and dropped, or a closed connection,
            // where recv() gives 0 or an error.
            if (::poll(&p, 1, 20) > 0) {
                if (::recv(socket, buffer, sizeof buffer, 0) <= 0) return true;
            }
        }
        return false;
    };
    if (r.stall) {
        // Only a hang-up during a stall is counted; running out of time or stopping the server is
        // not.
        if (waitOrHangUp(3600)) {
            {
                std::lock_guard lock(mutex_);
                ++clientsGone_;
            }
            changed_.notify_all();
        }
        return;
    }
    if (r.secondsBeforeBody > 0 && waitOrHangUp(r.secondsBeforeBody)) return;
    if (!sendAll(socket, r.body)) return;
    const std::string chunk(16384, 'x');
    // Sends whole chunks, so the total rounds up: 20000 asked for gives two chunks, 32768 bytes.
    // The stop flag is checked between chunks.
    for (std::uint64_t sent = 0; sent < r.endlessBytes && !stopping_; sent += chunk.size())
        if (!sendAll(socket, chunk)) return;
}
