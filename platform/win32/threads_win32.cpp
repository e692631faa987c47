// Threads on Windows: the system's own threads, slim reader/writer locks and
// condition variables (the cross compiler's standard library has no std::thread
// in its threading model).
#include <windows.h>

#include <vector>

#include "platform/threads.h"

namespace sys {

struct Mutex::Impl {
    SRWLOCK lock = SRWLOCK_INIT;
};

Mutex::Mutex() : impl_(std::make_unique<Impl>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() {
    AcquireSRWLockExclusive(&impl_->lock);
}
void Mutex::unlock() {
    ReleaseSRWLockExclusive(&impl_->lock);
}

struct Condition::Impl {
    CONDITION_VARIABLE variable = CONDITION_VARIABLE_INIT;
};

Condition::Condition() : impl_(std::make_unique<Impl>()) {}
Condition::~Condition() = default;
void Condition::wait(Mutex& locked) {
    SleepConditionVariableSRW(&impl_->variable, &locked.impl_->lock, INFINITE, 0);
}
void Condition::wakeAll() {
    WakeAllConditionVariable(&impl_->variable);
}

struct Workers::Impl {
    struct Start {
        Impl* self;
        int index;
    };
    std::function<void(int)> work;
    std::vector<Start> starts;
    std::vector<HANDLE> threads;

    static DWORD WINAPI entry(void* p) {
        auto* start = static_cast<Start*>(p);
        start->self->work(start->index);
        return 0;
    }
};

Workers::Workers(int count, std::function<void(int)> work) : impl_(std::make_unique<Impl>()) {
    impl_->work = std::move(work);
    impl_->starts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        impl_->starts.push_back({impl_.get(), i});
        HANDLE t = CreateThread(nullptr, 0, &Impl::entry, &impl_->starts.back(), 0, nullptr);
        // Without a thread of its own the work runs here, before the next is started.
        if (t) {
            impl_->threads.push_back(t);
        } else {
            impl_->work(i);
        }
    }
}

Workers::~Workers() {
    for (HANDLE t : impl_->threads) {
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
    }
}

}  // namespace sys
