#include "setup/engine/TaskRunner.h"

#include <algorithm>
#include <mutex>

#include "platform/forms.h"

namespace {
using Hold = std::lock_guard<sys::Mutex>;
}

TaskRunner::~TaskRunner() {
    workers_.reset();
}

void TaskRunner::start(int workers, size_t count, Task task) {
    task_ = std::move(task);
    count_ = count;
    const int threads = static_cast<int>(std::clamp<size_t>(count, 1, std::max(workers, 1)));
    running_ = threads;
    workers_ = std::make_unique<sys::Workers>(threads, [this](int w) { work(w); });
}

void TaskRunner::work(int worker) {
    try {
        while (true) {
            size_t next;
            {
                Hold hold(lock_);
                if (stop_ || next_ == count_) break;
                next = next_++;
            }
            int item = -1;
            sys::Status st = task_(next, worker, item);
            if (!st.ok()) {
                Hold hold(lock_);
                if (failure_.ok()) {
                    failure_ = st;
                    failedItem_ = item;
                }
                stop_ = true;
                break;
            }
        }
    } catch (...) {
        Hold hold(lock_);
        if (!error_) error_ = std::current_exception();
        stop_ = true;
    }
    {
        Hold hold(lock_);
        --running_;
    }
    ui::wake();
}

bool TaskRunner::running() {
    Hold hold(lock_);
    return running_ > 0;
}

bool TaskRunner::stopping() {
    Hold hold(lock_);
    return stop_;
}

void TaskRunner::wait() {
    ui::waitForWork([this] { return running(); });
}

sys::Status TaskRunner::finish() {
    workers_.reset();
    if (error_) std::rethrow_exception(error_);
    return failure_;
}

sys::Status RunTasks(int workers, size_t count, const TaskRunner::Task& task) {
    if (count == 0) return sys::Status::success();
    TaskRunner runner;
    runner.start(workers, count, task);
    runner.wait();
    return runner.finish();
}
