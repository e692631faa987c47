// Threads of the host build: the standard library's.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace sys {

struct Mutex::Impl {
    std::mutex m;
};

Mutex::Mutex() : impl_(std::make_unique<Impl>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() {
    impl_->m.lock();
}
void Mutex::unlock() {
    impl_->m.unlock();
}

struct Condition::Impl {
    std::condition_variable_any variable;
};

Condition::Condition() : impl_(std::make_unique<Impl>()) {}
Condition::~Condition() = default;
void Condition::wait(Mutex& locked) {
    impl_->variable.wait(locked);
}
void Condition::wakeAll() {
    impl_->variable.notify_all();
}

struct Workers::Impl {
    std::function<void(int)> work;
    std::vector<std::thread> threads;
};

Workers::Workers(int count, std::function<void(int)> work) : impl_(std::make_unique<Impl>()) {
    impl_->work = std::move(work);
    // Each thread takes its own copy of i but reaches work through this, so work is stored before
    // the first thread starts.
    for (int i = 0; i < count; ++i) impl_->threads.emplace_back([this, i] { impl_->work(i); });
}

Workers::~Workers() {
    // Joining comes before impl_ is freed, because running threads still call impl_->work, and
    // destroying a joinable std::thread ends the process.
    for (std::thread& t : impl_->threads) t.join();
}

}  // namespace sys
