/*
 * Runs real Apertium programs through Pipeline and Translator and checks their answers, their
 * failures and their end. A Pipeline starts its chain of processes at the first text and keeps
 * them for the next ones; if they fail it starts them once more, and after a second failure it
 * stays switched off. A Translator takes requests from several threads and answers through a
 * future or a callback. Apart from the test with handmade mode files, the tests need the
 * English-Spanish pair installed, and the Translator test also expects that English-Catalan and
 * English-German are not.
 */
#include "mt/Pipeline.h"
#include "engine/Errors.h"
#include "engine/InlineTags.h"
#include "mt/Translator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace ravelto;
using namespace ravelto::mt;

namespace {

// A missing pair ends the test with a message naming the package, rather than with an access to an
// empty optional.
InstalledPair EnglishToSpanish() {
    const auto pair = FindPair(InstalledPairs(DefaultModesFolder()), "en", "es");
    if (!pair)
        throw std::runtime_error("apertium-eng-spa is not installed (scripts/install-deps)");
    return *pair;
}

// Counts occurrences that do not overlap. The search moves on by the length of what, so what must
// not be empty.
std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Signal 0 delivers nothing and only asks whether the process exists. A zombie still exists, so
// ESRCH shows that the process has ended and has also been reaped.
bool Gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Kills the running program at position i and waits until it has ended.
void KillProgram(const Pipeline& pipeline, std::size_t i) {
    const pid_t pid = pipeline.Processes().at(i);
    // A process id of 0 or below would make kill address a whole group of processes.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    for (int tries = 0; tries < 200; ++tries) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The program name stands in parentheses and may itself hold one, so the last ")" is
        // looked for. In "812 (lt-proc) Z 1" the state letter stands two characters after it. An
        // empty line means the process is gone, and testing for that first keeps substr within the
        // string.
        const std::size_t paren = line.rfind(')');
        if (paren == std::string::npos || line.substr(paren + 2, 1) == "Z")
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

TEST(PipelineTest, translate_keepsPlaceholdersEntitiesAndTheFormatsCharacters) {
    Pipeline pipeline(EnglishToSpanish());
    // Many of these characters have a meaning in Apertium's stream format or mark words it could
    // not handle, so they test the escaping on the way in and out.
    const std::vector<std::string> texts = {
        "The house is green.",
        "Read the <c1>manual</c1> before you <c2>install</c2> the program.",
        "Press <c1>Enter</c1><br2/>then wait.",
        "Tom &amp; Jerry &lt;b&gt; are friends.",
        "Salt & pepper, 3 < 5 and 7 > 2.",
        "He said \"yes\" and 'no'.",
        "See [1] and C:\\path\\file for the list.",
        "12345",
        "",
        "The Xyzzyq of Frobnitz is *very* #1 at user@example.org ~ home.",
        "^Start$ and a/b {braces}",
        "Line one\nline two.",
    };
    for (const std::string& text : texts) {
        const std::string result = pipeline.Translate(text);
        SCOPED_TRACE(text + " -> " + result);
        // A text such as "3 < 5" has a "<" outside any tag, and TagFault is not asked about it.
        if (!ScanTags(text).StrayAt) { // a text of inline tags: "<" stands only in them
            EXPECT_EQ(TagFault(text, result), std::nullopt);
        }
        EXPECT_EQ(ScanTags(result).Tags, ScanTags(text).Tags);
        // Comparing counts catches a character that was lost as well as one that the programs
        // added, such as the asterisk before an unknown word.
        for (const char* kept : {"*", "#", "@", "~", "[", "]", "\\", "^", "$", "{", "}", "\"",
                                 "&amp;", "&lt;", "&gt;", "<", ">", "/"})
            EXPECT_EQ(Count(result, kept), Count(text, kept)) << kept;
        // The programs use a null byte to mark the end of a text, and it must not reach the
        // answer.
        EXPECT_EQ(result.find('\0'), std::string::npos);
        EXPECT_EQ(text.empty(), result.empty());
    }
    EXPECT_EQ(pipeline.Translate("The house is green."), "La casa es verde.");
    EXPECT_EQ(pipeline.Translate("12345"), "12345");
    const std::string unknown = pipeline.Translate("Xyzzyq");
    EXPECT_EQ(unknown, "Xyzzyq");
    // All texts, the empty one included, went through the processes of a single start.
    EXPECT_EQ(pipeline.Starts(), 1);
}

TEST(PipelineTest, killedProgram_isRestartedOnce_thenThePairIsSwitchedOff) {
    std::vector<pid_t> all;
    {
        Pipeline pipeline(EnglishToSpanish());
        EXPECT_TRUE(pipeline.Processes().empty()); // started at the first text
        EXPECT_EQ(pipeline.Translate("The house is green."), "La casa es verde.");
        // Makes sure that position 3, killed below, exists.
        ASSERT_GT(pipeline.Processes().size(), 3u);
        all = pipeline.Processes();

        // The caller notices nothing of the first death: the same text is answered by a new set of
        // processes, and Starts goes from 1 to 2.
        KillProgram(pipeline, 3);
        EXPECT_EQ(pipeline.Translate("The house is green."), "La casa es verde.");
        EXPECT_EQ(pipeline.Starts(), 2);
        for (pid_t pid : all)
            EXPECT_TRUE(Gone(pid)) << pid; // the old programs reaped, none left as a zombie
        all = pipeline.Processes();

        // The good answer in between does not clear the count, and it does not matter that another
        // program died this time. The second death switches the pair off.
        KillProgram(pipeline, 0);
        try {
            pipeline.Translate("The house is green.");
            ADD_FAILURE() << "a pipeline that died twice still answers";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "the machine translation eng-spa stopped twice and is switched off: "
                      "lt-proc was ended by signal 9");
        }
        EXPECT_TRUE(pipeline.SwitchedOff());
        EXPECT_THROW(pipeline.Translate("Another text."), Error);
        // Once switched off, Translate throws without starting anything, so the number of starts
        // stays at 2.
        EXPECT_EQ(pipeline.Starts(), 2);
        for (pid_t pid : all)
            EXPECT_TRUE(Gone(pid)) << pid;
    }
    // A pipeline destroyed while running leaves no program behind.
    {
        Pipeline pipeline(EnglishToSpanish());
        pipeline.Translate("Good morning.");
        all = pipeline.Processes();
    }
    for (pid_t pid : all)
        EXPECT_TRUE(Gone(pid)) << pid;
}

TEST(PipelineTest, programThatCannotRun_switchesThePairOffWithItsReason) {
    char name[] = "/tmp/ravelto-mt-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(name);
    // Three ways to fail: a program that does not exist, a program that starts but cannot load its
    // data, and a mode file that is refused.
    std::ofstream(folder / "eng-spa.mode") << "no-such-program-of-ravelto 'x.bin' | lt-proc $1 y\n";
    std::ofstream(folder / "spa-eng.mode") << "lt-proc '/nonexistent/spa-eng.automorf.bin'\n";
    std::ofstream(folder / "eng-cat.mode") << "lt-proc x > out\n";
    const std::vector<InstalledPair> pairs = InstalledPairs(folder);
    struct Case {
        const char* Source;
        const char* Target;
        int Starts;
        std::string Message;
    };
    // The first two fail while running and are tried twice, hence 2 starts. The refused mode file
    // fails before any program is started, so there is no second try and the count is 0.
    const Case cases[] = {
        {"en", "es", 2,
         "the machine translation eng-spa stopped twice and is switched off: cannot start "
         "no-such-program-of-ravelto: No such file or directory"},
        {"es", "en", 2,
         "the machine translation spa-eng stopped twice and is switched off: lt-proc ended with "
         "status 1"},
        {"en", "ca", 0,
         ("the mode file " + (folder / "eng-cat.mode").string() +
          " holds >, which this program does not run")},
    };
    for (const Case& c : cases) {
        Pipeline pipeline(*FindPair(pairs, c.Source, c.Target));
        try {
            pipeline.Translate("Hello.");
            ADD_FAILURE() << c.Source << " answers";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        EXPECT_EQ(pipeline.Starts(), c.Starts) << c.Source;
        EXPECT_TRUE(pipeline.SwitchedOff());
    }
    std::filesystem::remove_all(folder);
}

TEST(TranslatorTest, requestsFromManyThreads_areAnsweredOffTheirThread) {
    Translator translator;
    ASSERT_TRUE(translator.PairFor("en-US", "es"));
    EXPECT_FALSE(translator.PairFor("en", "ca"));
    // PairFor looks at what is installed, while PackageFor can name a package that is not.
    EXPECT_EQ(Translator::PackageFor("en", "ca"), "apertium-eng-cat");
    EXPECT_EQ(Translator::PackageFor("en", "ja"), std::nullopt);

    std::vector<std::thread> callers;
    // The vector has its full size before the threads start, and each thread writes only its own
    // ten places (t = 2, i = 3 gives 23), so no lock is needed.
    std::vector<MtResult> results(40);
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                results[t * 10 + i] = translator.Translate("en", "es", "The house is green.").get();
        });
    for (std::thread& caller : callers)
        caller.join();
    for (const MtResult& r : results) {
        EXPECT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Text, "La casa es verde.");
    }

    const std::thread::id caller = std::this_thread::get_id();
    // The callback uses this promise by reference. Waiting for its future below keeps the promise
    // alive until the callback has set it.
    std::promise<std::thread::id> answeredOn;
    translator.Translate("en", "es", "Good morning.", [&](MtResult r) {
        EXPECT_TRUE(r.Ok);
        answeredOn.set_value(std::this_thread::get_id());
    });
    EXPECT_NE(answeredOn.get_future().get(), caller);

    const MtResult none = translator.Translate("en", "de", "Hello.").get();
    EXPECT_FALSE(none.Ok);
    EXPECT_EQ(none.Error, "no machine translation from en to de is installed");
}

TEST(TranslatorTest, withdraw_answersTheWaitingRequestsAtOnce) {
    std::vector<std::future<MtResult>> futures;
    {
        Translator translator;
        for (int i = 0; i < 200; ++i)
            futures.push_back(translator.Translate("en", "es", "The weather is fine today."));
        translator.Withdraw();
        // How many requests are answered before Withdraw depends on the speed of the machine, so
        // the test asks only that at least one of the 200 was withdrawn.
        int withdrawn = 0;
        for (auto& f : futures) {
            ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready);
            const MtResult r = f.get();
            if (!r.Ok) {
                EXPECT_EQ(r.Error, "the machine translation was withdrawn");
                ++withdrawn;
            }
        }
        EXPECT_GT(withdrawn, 0);
        // get() has used up these futures, and waiting on them again would not be allowed.
        futures.clear();
        // What is asked while the translator ends is answered too.
        for (int i = 0; i < 50; ++i)
            futures.push_back(translator.Translate("en", "es", "Good night."));
    }
    // The translator has been destroyed by now. A wait of zero seconds shows that its destructor
    // left no request open; whether the answer was a translation or an error is not asked.
    for (auto& f : futures)
        EXPECT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}
