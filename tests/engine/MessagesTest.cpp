#include "engine/Messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ravelto {
namespace {

// Sets (or with nullopt unsets) the locale variables for one case and puts
// the old values back.
class LocaleVariables {
public:
    LocaleVariables(std::optional<std::string> all, std::optional<std::string> messages,
                    std::optional<std::string> lang) {
        Put("LC_ALL", all);
        Put("LC_MESSAGES", messages);
        Put("LANG", lang);
    }
    ~LocaleVariables() {
        for (auto& [name, value] : saved_)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

private:
    void Put(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(MessagesTest, languageFromEnvironment_firstSetVariableDecides) {
    const std::optional<std::string> none;
    struct Case {
        std::optional<std::string> all, messages, lang;
        MessageLanguage expected;
    } cases[] = {
        {none, none, none, MessageLanguage::English},
        {none, none, "C.UTF-8", MessageLanguage::English},
        {none, none, "en_US.UTF-8", MessageLanguage::English},
        {none, none, "de_DE.UTF-8", MessageLanguage::German},
        {none, none, "de", MessageLanguage::German},
        {none, none, "de_AT@euro", MessageLanguage::German},
        {none, none, "dex", MessageLanguage::English},
        {none, "de_CH.UTF-8", "en_GB.UTF-8", MessageLanguage::German},
        {"C", "de_DE.UTF-8", "de_DE.UTF-8", MessageLanguage::English},
        {"", "", "de_DE.UTF-8", MessageLanguage::German},
    };
    for (const Case& c : cases) {
        LocaleVariables set(c.all, c.messages, c.lang);
        EXPECT_EQ(MessageLanguageFromEnvironment(), c.expected)
            << c.all.value_or("-") << " " << c.messages.value_or("-") << " "
            << c.lang.value_or("-");
    }
}

TEST(MessagesTest, say_usesTheGermanTableOnlyWhereGermanIsChosen) {
    const MessageLanguage before = CurrentMessageLanguage();
    SetMessageLanguage(MessageLanguage::English);
    EXPECT_EQ(Say("cannot create the folder %s: %s", {"out", "Permission denied"}),
              "cannot create the folder out: Permission denied");
    SetMessageLanguage(MessageLanguage::German);
    EXPECT_EQ(Say("cannot create the folder %s: %s", {"out", "Permission denied"}),
              "der Ordner out kann nicht erstellt werden: Permission denied");
    // A format the table lacks is said in English rather than not at all.
    EXPECT_EQ(Say("no such format %s", {"x"}), "no such format x");
    SetMessageLanguage(before);
}

} // namespace
} // namespace ravelto
