/*
 * Queues translation requests from other threads and answers them one by one on a worker thread.
 * Translate puts a request on queue_ and wakes Work, which takes the oldest one and hands it to
 * Run; Run finds the pair, gets or creates its pipeline and turns the outcome into an MtResult.
 * mutex_ guards queue_ and stopping_, while pipelines_ has no lock because the worker alone uses
 * it until it is joined.
 */
#include "mt/Translator.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "mt/Pipeline.h"

namespace ravelto::mt {

namespace {

MtResult Withdrawn() {
    return {false, {}, Say("the machine translation was withdrawn")};
}

} // namespace

// worker_ is the last member declared, so the queue, mutex and flag that Work reads exist before
// the thread starts.
Translator::Translator(std::filesystem::path modesFolder, std::chrono::milliseconds answerTimeout)
    : pairs_(InstalledPairs(modesFolder)), timeout_(answerTimeout), worker_([this] { Work(); }) {}

Translator::~Translator() {
    std::deque<Request> waiting;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Taking the queue out under the lock lets the callbacks run without it; one that calls
        // back into Translate would otherwise block on mutex_.
        waiting.swap(queue_);
    }
    wake_.notify_all();
    for (Request& r : waiting)
        r.Done(Withdrawn());
    worker_.join();
    // Only after the join may this thread touch pipelines_, since a running text still uses its
    // pipeline.
    pipelines_.clear();
}

std::optional<InstalledPair> Translator::PairFor(std::string_view sourceTag,
                                                 std::string_view targetTag) const {
    return FindPair(pairs_, sourceTag, targetTag);
}

std::optional<std::string> Translator::PackageFor(std::string_view sourceTag,
                                                  std::string_view targetTag) {
    return PackageForTags(sourceTag, targetTag);
}

void Translator::Translate(std::string sourceTag, std::string targetTag, std::string text,
                           std::function<void(MtResult)> done) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(
                {std::move(sourceTag), std::move(targetTag), std::move(text), std::move(done)});
            wake_.notify_one();
            return;
        }
    }
    // Once stopping_ is set, done runs here on the calling thread.
    done(Withdrawn());
}

std::future<MtResult> Translator::Translate(std::string sourceTag, std::string targetTag,
                                            std::string text) {
    // std::function needs a copyable callable and a promise can only be moved, so the lambda
    // shares it.
    auto promise = std::make_shared<std::promise<MtResult>>();
    std::future<MtResult> future = promise->get_future();
    Translate(std::move(sourceTag), std::move(targetTag), std::move(text),
              [promise](MtResult result) { promise->set_value(std::move(result)); });
    return future;
}

void Translator::Withdraw() {
    std::deque<Request> waiting;
    {
        std::lock_guard lock(mutex_);
        waiting.swap(queue_);
    }
    for (Request& r : waiting)
        r.Done(Withdrawn());
}

void Translator::Work() {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping wins over queued requests; the destructor answers those.
            if (stopping_)
                return;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        request.Done(Run(request));
    }
}

MtResult Translator::Run(const Request& request) {
    const std::optional<InstalledPair> pair = PairFor(request.Source, request.Target);
    if (!pair)
        return {false,
                {},
                Say("no machine translation from %s to %s is installed",
                    {request.Source, request.Target})};
    // A new mode gets an empty slot here, filled below. The pipeline stays in it after a failure,
    // so a pair that was switched off remains so.
    std::unique_ptr<Pipeline>& pipeline = pipelines_[pair->Mode];
    if (!pipeline)
        pipeline = std::make_unique<Pipeline>(*pair, timeout_);
    try {
        return {true, pipeline->Translate(request.Text), {}};
    } catch (const Error& error) {
        return {false, {}, error.what()};
    } catch (const std::exception& error) {
        // Exceptions become a result, because one leaving the thread function would end the
        // program.
        return {false, {}, error.what()};
    }
}

} // namespace ravelto::mt
