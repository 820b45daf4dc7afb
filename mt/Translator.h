#pragma once
// Machine translation for callers on any thread (the window's suggestions
// pane, the command line): a request returns at once, the text is
// translated on the translator's own worker thread, one request after the
// other, through one pipeline per pair that is started at its first request
// and kept until the translator is destroyed.
//
// A caller that moves on (the user chose another row) drops answers it no
// longer wants by its own generation number, and may withdraw the requests
// still waiting (Withdraw) so that a fast walk through the rows does not
// queue work.
#include "mt/Pairs.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ravelto::mt {

class Pipeline;

struct MtResult {
    bool Ok = false;
    std::string Text;  // the translation, when Ok
    std::string Error; // the message, when not
};

class Translator {
public:
    explicit Translator(std::filesystem::path modesFolder = DefaultModesFolder(),
                        std::chrono::milliseconds answerTimeout = std::chrono::seconds(30));
    // Withdraws what waits, lets the running text finish, ends every pipeline.
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // The pairs installed when the translator was made.
    const std::vector<InstalledPair>& Pairs() const { return pairs_; }
    // The installed pair between two page languages (BCP 47 tags), if any.
    std::optional<InstalledPair> PairFor(std::string_view sourceTag,
                                         std::string_view targetTag) const;
    // The Debian package that would add the pair, where there is none
    // installed and Debian has one.
    static std::optional<std::string> PackageFor(std::string_view sourceTag,
                                                 std::string_view targetTag);

    // Translates text from the page language sourceTag to targetTag; done is
    // called once, on the translator's thread, with the translation or the
    // message (no pair installed, the pair switched off, withdrawn).
    void Translate(std::string sourceTag, std::string targetTag, std::string text,
                   std::function<void(MtResult)> done);
    // The same as a future.
    std::future<MtResult> Translate(std::string sourceTag, std::string targetTag, std::string text);
    // Answers every request not yet begun as withdrawn.
    void Withdraw();

private:
    struct Request {
        std::string Source, Target, Text;
        std::function<void(MtResult)> Done;
    };
    void Work();
    MtResult Run(const Request& request);

    std::vector<InstalledPair> pairs_;
    std::chrono::milliseconds timeout_;
    std::map<std::string, std::unique_ptr<Pipeline>> pipelines_; // by mode; the worker's own
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace ravelto::mt
