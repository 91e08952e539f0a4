// The painter threads (see Painters.h).
#include "Painters.h"

namespace engine::backends::sdl {

Painters::Painters(int count) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

Painters::~Painters() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so that a worker between testing its wait condition and falling
        // asleep cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void Painters::run(int n, const std::function<void(int)>& task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = &task;
        next_ = 0;
        total_ = n;
        left_ = n;
    }
    wake_.notify_all();
    for (int i; (i = take()) >= 0;) finish(i);
    std::unique_lock<std::mutex> lock(mutex_);
    // The indices run out before the work does: workers may still be inside the caller's task,
    // which must outlive their calls.
    done_.wait(lock, [this] { return left_ == 0; });
    task_ = nullptr;
}

int Painters::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return task_ && next_ < total_ ? next_++ : -1;
}

// Reads task_ without the lock: run() clears it only once left_ is 0, and index i is still counted
// there.
void Painters::finish(int i) {
    (*task_)(i);
    std::lock_guard<std::mutex> lock(mutex_);
    if (--left_ == 0) done_.notify_all();
}

void Painters::work() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // False again once the last index is handed out, so idle workers sleep while others
            // finish.
            wake_.wait(lock, [this] { return stopping_ || (task_ && next_ < total_); });
            if (stopping_) return;
        }
        for (int i; (i = take()) >= 0;) finish(i);
    }
}

}  // namespace engine::backends::sdl
