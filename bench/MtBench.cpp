// Machine translation of a real page's texts: each through the pair's kept
// pipeline (mt::Pipeline), then each through a fresh `apertium MODE` process
// as a user's script would run it, with the per-text time of both.
//
//   bench_mt TEXTS SPAWNED PAGE...
//
// TEXTS are the pages' first texts that hold a letter, read as whole
// sentences, page after page; SPAWNED how many of them also go through one
// process each.
#include "engine/Scanner.h"
#include "mt/Pipeline.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <numeric>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Summary {
    double Mean, Median, P95, Max, Total;
};

Summary Summarize(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const double total = std::accumulate(ms.begin(), ms.end(), 0.0);
    return {total / ms.size(), ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), total};
}

// One `apertium mode` process for text: its answer, or empty when it fails.
std::string SpawnApertium(const std::string& mode, const std::string& text) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {"apertium", mode.c_str(), nullptr};
    pid_t pid = 0;
    const int error =
        posix_spawnp(&pid, "apertium", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    std::string answer;
    if (error == 0) {
        // Texts are small: the whole text fits the pipe before the answer comes.
        if (write(in[1], text.data(), text.size()) < 0)
            answer.clear();
        close(in[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
        waitpid(pid, nullptr, 0);
    } else {
        close(in[1]);
    }
    close(out[0]);
    return answer;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: bench_mt TEXTS SPAWNED PAGE...\n";
        return 2;
    }
    const std::size_t wanted = std::stoul(argv[1]);
    // Whole sentences, as a translator works on a page: a block's text with
    // its inline elements as numbered tags.
    std::vector<std::string> texts;
    std::size_t words = 0, bytes = 0, tagged = 0;
    std::string pages;
    for (int page = 3; page < argc && texts.size() < wanted; ++page) {
        ravelto::Document doc;
        doc.TagMask = ravelto::TagPlainText | ravelto::TagSentences;
        ravelto::LoadDocument(doc, argv[page]);
        pages += (pages.empty() ? "" : ", ") + std::string(argv[page]);
        for (const ravelto::TTextItem& item : doc.TextItems) {
            if (texts.size() == wanted)
                break;
            if (std::none_of(item.Text.begin(), item.Text.end(),
                             [](unsigned char c) { return std::isalpha(c); }))
                continue;
            texts.push_back(item.Text);
            words += ravelto::WordCount(item.Text);
            bytes += item.Text.size();
            tagged += !ravelto::ScanTags(item.Text).Tags.empty();
        }
    }
    if (texts.empty()) {
        std::cerr << "the pages have no texts\n";
        return 1;
    }
    const std::size_t spawned = std::min<std::size_t>(std::stoul(argv[2]), texts.size());

    const auto pairs = ravelto::mt::InstalledPairs(ravelto::mt::DefaultModesFolder());
    const auto pair = ravelto::mt::FindPair(pairs, "en", "es");
    if (!pair) {
        std::cerr << "no eng-spa pair installed (apertium-eng-spa)\n";
        return 1;
    }

    ravelto::mt::Pipeline pipeline(*pair);
    const auto startBegin = Clock::now();
    pipeline.Translate("Start.");
    const double startMs = Ms(Clock::now() - startBegin);
    std::vector<double> kept;
    std::size_t empty = 0;
    for (const std::string& text : texts) {
        const auto begin = Clock::now();
        const std::string answer = pipeline.Translate(text);
        kept.push_back(Ms(Clock::now() - begin));
        empty += answer.empty();
    }
    std::vector<double> fresh;
    for (std::size_t i = 0; i < spawned; ++i) {
        const auto begin = Clock::now();
        const std::string answer = SpawnApertium(pair->Mode, texts[i]);
        fresh.push_back(Ms(Clock::now() - begin));
        empty += answer.empty();
    }

    const Summary k = Summarize(kept), f = Summarize(fresh);
    std::printf("%zu texts of %s (%zu words, %zu bytes; %.1f words a text, %zu with inline "
                "tags), pair %s\n",
                texts.size(), pages.c_str(), words, bytes, double(words) / texts.size(), tagged,
                pair->Mode.c_str());
    std::printf("start of the kept pipeline (first text): %.1f ms; answers left empty: %zu\n\n",
                startMs, empty);
    std::printf("| way | texts | mean ms | median ms | p95 ms | max ms | total s |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    std::printf("| kept pipeline (null flush) | %zu | %.2f | %.2f | %.2f | %.1f | %.2f |\n",
                kept.size(), k.Mean, k.Median, k.P95, k.Max, k.Total / 1000);
    std::printf("| one `apertium %s` per text | %zu | %.1f | %.1f | %.1f | %.1f | %.2f |\n",
                pair->Mode.c_str(), fresh.size(), f.Mean, f.Median, f.P95, f.Max, f.Total / 1000);
    std::printf("\nspeed-up of the mean: %.0fx\n", f.Mean / k.Mean);
    return 0;
}
