#pragma once
// Threads that paint strips of a large frame (and make its new copies) beside the game thread.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::backends::sdl {

class Painters {
public:
    explicit Painters(int count);
    ~Painters();
    Painters(const Painters&) = delete;
    Painters& operator=(const Painters&) = delete;

    int count() const { return static_cast<int>(threads_.size()); }

    // Runs task(0) .. task(n - 1), the calling thread taking its share, and returns when all are
    // done. Whichever thread is free takes the next.
    void run(int n, const std::function<void(int)>& task);

private:
    int take();
    void finish(int i);
    void work();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* task_ = nullptr;
    int next_ = 0, total_ = 0, left_ = 0;
    bool stopping_ = false;
};

}  // namespace engine::backends::sdl
