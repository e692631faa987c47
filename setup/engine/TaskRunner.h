// The one way the installer runs work on worker threads: a list of tasks, taken
// a task at a time by each of a number of workers until every task is taken or
// the work stops. The first failure stops it, and so does an exception on a
// worker, which is kept to be thrown again on the window thread by finish().
//
// Threads: start(), running(), wait() and finish() are the window thread's; the
// tasks run on the workers, and must touch no form (platform/threads.h).
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

#include "platform/system.h"
#include "platform/threads.h"

class TaskRunner {
public:
    // A task: task(i, worker, item) for task i on worker `worker` (from 0); a
    // failing task may set `item` to what its failure is of.
    using Task = std::function<sys::Status(size_t task, int worker, int& item)>;

    TaskRunner() = default;
    ~TaskRunner();  // waits for the workers
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Starts min(workers, count) workers (at least one) on `count` tasks; each
    // worker wakes the window thread (ui::wake) when it ends. `stopped` is told
    // the first failure as it happens, on the worker that met it.
    void start(int workers, size_t count, Task task);
    bool running();   // a worker is still at work
    bool stopping();  // the work stops: a task failed (for tasks that run long)
    void wait();      // lets window events run until the work is over
    // After the work is over: success or the first failure; an exception on a
    // worker is thrown again here. failedItem() is what the failure was of.
    sys::Status finish();
    int failedItem() const { return failedItem_; }

    // The lock that guards what the tasks share with the window thread.
    sys::Mutex& lock() { return lock_; }

private:
    void work(int worker);

    sys::Mutex lock_;
    Task task_;
    size_t count_ = 0;
    size_t next_ = 0;
    int running_ = 0;
    bool stop_ = false;
    sys::Status failure_;
    int failedItem_ = -1;
    std::exception_ptr error_;
    std::unique_ptr<sys::Workers> workers_;
};

// Runs `count` tasks on `workers` workers and waits for them, letting window
// events run: success or the first failure.
sys::Status RunTasks(int workers, size_t count, const TaskRunner::Task& task);
