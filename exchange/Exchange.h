#pragma once
// What the translators' exchange files (PO and XLIFF) carry of a site: the
// texts of its pages, by page and item number, and on the way back their
// translations.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ravelto {

enum class ExchangeFormat { Txt, Po, Xliff };

// One item of a page on the way out, its text in UTF-8.
struct ExchangeItem {
    std::size_t Number = 0; // the item's number from 1
    std::string Source;
    bool IsImage = false;
    bool IsContent = false;
    bool IsPreformatted = false;
    bool IsSentence = false; // its inline tags as <c1>...</c1> (engine/InlineTags.h)
};

struct ExchangePage {
    std::string Path; // the page's path as given, or found below a folder given
    std::vector<ExchangeItem> Items;
};

// The same for the writers of a whole folder: every text of the page in one
// buffer, each with the hash of its bytes, so that a page costs two blocks
// of memory, not one a text, and the PO writer hashes no text twice.
struct ExchangeTexts {
    struct Item {
        std::uint64_t Hash = 0; // std::hash of the text
        std::size_t Begin = 0;  // of the text in Bytes
        std::size_t Size = 0;
        std::size_t Number = 0;
        bool IsImage = false;
        bool IsContent = false;
        bool IsPreformatted = false;
        bool IsSentence = false;
    };
    std::string Path;
    std::string Bytes;
    std::vector<Item> Items;
    // A large page comes in several parts, one after another: a part that
    // continues the page before (the same page, its next items) is no page
    // of its own.
    bool Continues = false;
    bool Utf8 = true; // whether every text added is UTF-8 (IsUtf8)

    std::string_view Text(const Item& item) const { return {Bytes.data() + item.Begin, item.Size}; }
    void Add(Item item, std::string_view text); // Hash, Begin and Size its own
    static ExchangeTexts Of(const ExchangePage& page);
};

// One text of a page as an exchange file read back holds it.
struct ExchangeUnit {
    std::size_t Number = 0;
    std::string Source;
    std::optional<std::string> Target; // none: the item stays as it is
    std::size_t Line = 0;              // where the file names it; 0 when unknown
};

struct ExchangeFilePage {
    std::string Path;
    std::vector<ExchangeUnit> Units;
    std::size_t Line = 0; // where the file names it (XLIFF's <file>); 0 when unknown
};

struct ExchangeContent {
    std::string FilePath;
    std::vector<ExchangeFilePage> Pages; // in the order the file names them
    // PO: one translation per text, whichever page it stands in; an item
    // whose text is here takes it. Empty for XLIFF, whose units alone count.
    bool ByText = false;
    std::unordered_map<std::string, std::optional<std::string>> Texts;
    // PO: the texts that entries of different msgctxt translate differently,
    // with what names those entries. Such a text goes only where a reference
    // of one of them points; any other place of it has no one translation.
    std::unordered_map<std::string, std::string> TranslatedTwice;
    // The kinds of text the export took (its TagMask) and the language the
    // translations are in, where the file tells them; a file of an earlier
    // version tells no kinds.
    std::optional<std::uint8_t> TagMask;
    std::string Language;
    // Whether the texts are as a reader sees them, every character reference
    // decoded (ReaderText), as the file tells; those of an earlier version's
    // file are the items' own texts, which decoded only a few entities.
    bool ReaderTexts = false;
};

} // namespace ravelto
