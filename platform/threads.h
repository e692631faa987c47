// Threads for work that runs beside the window thread (the installation
// engine's file work), and the lock for what they share with it.
//
// Only plain file work may run on these threads: no form, control, message box
// or handler is ever touched from them. They report to the window thread
// through data guarded by a Mutex and wake it with ui::wake().
#pragma once

#include <functional>
#include <memory>

namespace sys {

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock();
    void unlock();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// `count` threads, each running work(i) for its own i from 0 to count - 1. The
// destructor waits for all of them. `work` must not throw.
class Workers {
public:
    Workers(int count, std::function<void(int)> work);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sys
