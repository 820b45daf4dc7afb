#pragma once
// Work on many pages spread over a few threads, its results taken in page
// order, so that what a run writes and the error it reports are those of one
// thread doing the pages in turn, whatever the threads do.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ravelto {

// How many threads work on count jobs: the processors there are, at most 8
// and at most one a job. RAVELTO_WORKERS (a number from 1 to 16) sets it
// instead, so that tests can compare runs of one thread and of many on any
// machine; the files written are the same.
inline std::size_t WorkerCount(std::size_t count) {
    std::size_t workers =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    if (const char* wanted = std::getenv("RAVELTO_WORKERS")) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(wanted, &end, 10);
        if (end != wanted && *end == '\0' && n >= 1)
            workers = std::min<std::size_t>(n, 16);
    }
    return std::max<std::size_t>(1, std::min(workers, count));
}

// Calls job(i) for every i below count on up to workers threads (the calling
// one among them). Where jobs throw, rethrows the exception of the lowest i
// once all have ended.
inline void ForEachIndex(std::size_t count, std::size_t workers,
                         const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> errors(count);
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                job(i);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < std::min(workers, count); ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads to be had: fewer do the work
        }
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

// The results of make(0, hand) ... make(count - 1, hand), made by worker
// threads at most ahead jobs beyond the one taken last and taken one by one
// in that order. A job hands its result on as soon as it has it, and may go
// on to clean up (free what it read, say) while the result is taken. Take(i)
// gives result i, or rethrows what make(i) threw before it handed one on.
// Leaving before all are taken waits for the jobs under way and starts no
// more.
template <class Result> class InOrder {
public:
    using Hand = std::function<void(Result)>;
    InOrder(std::size_t count, std::size_t workers, std::size_t ahead,
            std::function<void(std::size_t, const Hand&)> make)
        : make_(std::move(make)), slots_(count), ahead_(std::max<std::size_t>(1, ahead)) {
        for (std::size_t t = 0; t < std::max<std::size_t>(1, workers); ++t) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                if (threads_.empty())
                    throw;
                break; // fewer threads do the work
            }
        }
    }
    ~InOrder() {
        Stop();
        for (std::thread& thread : threads_)
            thread.join();
    }
    InOrder(const InOrder&) = delete;
    InOrder& operator=(const InOrder&) = delete;

    // Starts no more jobs, whose results must then not be taken; those
    // under way end as they would.
    void Stop() {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            stop_ = true;
        }
        wake_.notify_all();
    }

    Result Take(std::size_t i) {
        std::unique_lock<std::mutex> guard(lock_);
        taken_ = i + 1;
        wake_.notify_all();
        done_.wait(guard, [&] { return slots_[i].Ready; });
        const std::unique_ptr<Result> value = std::move(slots_[i].Value);
        const std::exception_ptr failure = std::move(slots_[i].Failure);
        guard.unlock();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    }

private:
    struct Slot {
        bool Ready = false;
        std::unique_ptr<Result> Value;
        std::exception_ptr Failure;
    };

    void Work() {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock<std::mutex> guard(lock_);
                wake_.wait(guard, [&] {
                    return stop_ || next_ >= slots_.size() || next_ < taken_ + ahead_;
                });
                if (stop_ || next_ >= slots_.size())
                    return;
                i = next_++;
            }
            bool handed = false;
            const Hand hand = [&](Result result) {
                Slot slot;
                slot.Value = std::make_unique<Result>(std::move(result));
                Fill(i, std::move(slot));
                handed = true;
            };
            try {
                make_(i, hand);
                if (!handed)
                    throw std::logic_error("a job ended without a result");
            } catch (...) {
                if (!handed) {
                    Slot slot;
                    slot.Failure = std::current_exception();
                    Fill(i, std::move(slot));
                }
            }
        }
    }

    void Fill(std::size_t i, Slot slot) {
        slot.Ready = true;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            slots_[i] = std::move(slot);
        }
        done_.notify_all();
    }

    std::function<void(std::size_t, const Hand&)> make_;
    std::vector<Slot> slots_;
    std::size_t ahead_;
    std::size_t next_ = 0;  // the next job a worker starts
    std::size_t taken_ = 0; // the jobs taken so far
    bool stop_ = false;
    std::mutex lock_;
    std::condition_variable wake_; // for the workers: room ahead, or stop
    std::condition_variable done_; // for Take: a result is in
    std::vector<std::thread> threads_;
};

} // namespace ravelto
