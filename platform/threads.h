// Threads for work that runs beside the window thread (the installation
// engine's file work, the builder's reading of the files it packs), and the
// lock and the condition for what they share with it.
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
    friend class Condition;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What threads wait for under a Mutex: wait() releases the locked mutex while
// it sleeps and holds it again when it returns, which it may do without a wake
// (the waiter looks at what it waits for again); wakeAll() wakes every waiter.
class Condition {
public:
    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    void wait(Mutex& locked);
    void wakeAll();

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
