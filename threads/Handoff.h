#pragma once

// Work handed between threads under one lock: workers wait for work, and a caller waits for
// work done. Either looks a while before it sleeps (spin::Until), and is woken only if asleep,
// so the lock's cache line stays put while work flows.

#include "threads/SpinWait.h"

#include <condition_variable>
#include <mutex>

class Handoff {
public:
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex); }

    // With the lock held on entry and on return: until ready() holds. Without the lock, it
    // first looks at `hint` (which must be safe to read unlocked) for up to `turns` turns.
    template <class Hint, class Ready>
    void AwaitWork(std::unique_lock<std::mutex>& lock, const Hint& hint, const Ready& ready, int turns) {
        Await(lock, hint, ready, turns, work, sleepingWorkers);
    }
    template <class Hint, class Ready>
    void AwaitDone(std::unique_lock<std::mutex>& lock, const Hint& hint, const Ready& ready, int turns) {
        Await(lock, hint, ready, turns, done, sleepingCallers);
    }
    // With the lock held: wakes a worker, or every caller, that sleeps.
    void WorkReady() {
        if (sleepingWorkers) work.notify_one();
    }
    void DoneReady() {
        if (sleepingCallers) done.notify_all();
    }
    // Without the lock, after setting what makes every worker ready (a stop).
    void WakeAllWorkers() { work.notify_all(); }

private:
    template <class Hint, class Ready>
    static void Await(std::unique_lock<std::mutex>& lock, const Hint& hint, const Ready& ready, int turns,
                      std::condition_variable& wakes, int& sleeping) {
        if (ready()) return;
        if (turns > 0) {
            lock.unlock();
            spin::Until(hint, turns);
            lock.lock();
        }
        ++sleeping;
        wakes.wait(lock, ready);
        --sleeping;
    }

    std::mutex mutex;
    std::condition_variable work, done;
    int sleepingWorkers = 0, sleepingCallers = 0;  // who sleeps on `work` and `done`
};
