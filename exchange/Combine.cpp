#include "exchange/Combine.h"

#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"
#include "engine/MetaContent.h"
#include "engine/Output.h"
#include "engine/PageLanguage.h"
#include "engine/SentenceTemplate.h"
#include "engine/TemplateText.h"
#include "engine/Writer.h"
#include "exchange/TextFile.h"

#include <charconv>
#include <optional>

namespace ravelto {

namespace {

std::size_t DecimalDigits(std::size_t value) {
    std::size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

std::vector<std::string> ReadExchangeLines(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    const std::string_view text(bytes);
    return SplitLines(text.substr(0, text.find('\0')));
}

namespace {

// "<", the digits of n + 1 and ">" before the text, "</>" after it; only
// their lengths count, their characters are not looked at.
std::string_view CutView(std::string_view line, std::size_t n) {
    const std::size_t tag = DecimalDigits(n + 1) + 2;
    const std::size_t endMark = 3;
    if (line.size() < tag + endMark)
        return {};
    return line.substr(tag, line.size() - tag - endMark);
}

} // namespace

std::string CutText(std::string_view line, std::size_t n) {
    return std::string(CutView(line, n));
}

void WriteFilled(const PageText& templ, const std::vector<std::string_view>& texts,
                 Encoding encoding, Output& out, bool asWritten) {
    const std::string_view text(templ.Text);
    WriteInForm(out, templ.Found.Form, templ.Tail, [&](Output& page) {
        std::size_t at = 0;
        for (std::size_t n = 0;; ++n) {
            const std::string placeholder = PlaceholderOf(n);
            const std::size_t p = text.find(placeholder, at);
            if (p == std::string_view::npos)
                break;
            if (n >= texts.size())
                ThrowListIndex(static_cast<long long>(n));
            AppendPageText(page, text.substr(at, p - at), n > 0);
            at = p + placeholder.size();
            // A sentence: its tags follow its placeholder; its texts are the
            // items' own, which the sentence's writer writes.
            if (const std::optional<SentenceTable> table = ReadSentenceTable(text, at)) {
                at = table->End;
                const bool blank = at < text.size() && text[at] == ' ';
                n = WriteSentenceFilled(page, *table, texts, n, encoding, blank) - 1;
                continue;
            }
            if (asWritten) {
                page.Append(texts[n]);
                continue;
            }
            const bool blankFollows = at < text.size() && text[at] == ' ';
            WriteHtmlText(page, texts[n], encoding, blankFollows, QuotingBefore(text, p));
        }
        AppendPageText(page, text.substr(at), at > 0);
    });
}

namespace {

std::vector<std::string_view> CutTexts(const std::vector<std::string>& textLines) {
    std::vector<std::string_view> texts;
    texts.reserve(textLines.size());
    for (std::size_t n = 0; n < textLines.size(); ++n)
        texts.push_back(CutView(textLines[n], n));
    return texts;
}

} // namespace

void WriteCombined(std::string_view templ, const std::vector<std::string>& textLines, Output& out) {
    const PageText text = ReadPageText(std::string(templ));
    // A page whose only multi-byte characters stand in its texts is UTF-8 too.
    WriteFilled(text, CutTexts(textLines), DetectEncoding(text.Text, textLines), out);
}

std::string CombineText(std::string_view templ, const std::vector<std::string>& textLines) {
    std::string combined;
    StringOutput out(combined);
    WriteCombined(templ, textLines, out);
    out.Drain();
    return combined;
}

std::vector<BehaviourPlaceholder> BehaviourPlaceholders(std::string_view templ) {
    std::vector<BehaviourPlaceholder> found;
    std::size_t at = 0;
    for (std::size_t n = 0;; ++n) {
        const std::string placeholder = PlaceholderOf(n);
        const std::size_t p = templ.find(placeholder, at);
        if (p == std::string_view::npos)
            break;
        at = p + placeholder.size();
        if (QuotingBefore(templ, p) == Quoting::Text)
            continue;
        if (std::optional<std::string> tag = BehaviourMetaAround(templ, p))
            found.push_back({n, std::move(*tag)});
    }
    return found;
}

bool IsTextLine(std::string_view line, std::size_t k) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, k).ptr;
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    return line.size() >= number.size() + 5 && line[0] == '<' &&
           line.substr(1, number.size()) == number && line[number.size() + 1] == '>' &&
           line.ends_with("</>");
}

void CheckTextFrames(const std::vector<std::string>& textLines, const std::string& textPath) {
    for (std::size_t i = 0; i < textLines.size(); ++i)
        if (!IsTextLine(textLines[i], i + 1))
            ThrowTextLineFrame(i + 1, textPath);
}

bool Combine(const std::string& templatePath, const std::string& textPath,
             const std::string& destinationPath, std::string_view textEncoding,
             std::string_view language, std::vector<std::string>* warnings) {
    PageText templ = ReadPageText(ReadFileBytes(templatePath));
    const TextFile file =
        ReadingFile(textPath, [&] { return ReadTextFile(textPath, textEncoding); });
    CheckTextFrames(file.Lines, textPath);
    // The combined page never takes the place of what it is made of.
    RefuseWriteOver(destinationPath, templatePath);
    RefuseWriteOver(destinationPath, textPath);
    // The language goes into the template's <html> tag, which no text fills.
    const bool tagged = language.empty() || SetPageLanguage(templ.Text, language);
    // The page's encoding as the template (and texts taken as they stand)
    // tell it; a text file in an encoding of its own is put into that one.
    const Encoding encoding =
        file.Decoded ? DetectEncoding(templ.Text) : DetectEncoding(templ.Text, file.Lines);
    const std::vector<std::string> textLines = LinesIn(file, encoding, {nullptr, templ.Text});
    // A missing text line stops the writing; the destination stays as it was.
    // The template is read whole: a NUL byte in it is the page's own.
    WriteFileAtomic(destinationPath,
                    [&](Output& out) { WriteFilled(templ, CutTexts(textLines), encoding, out); });
    if (warnings)
        for (const BehaviourPlaceholder& b : BehaviourPlaceholders(templ.Text))
            warnings->push_back(Say("%s: text %d stands in %s, which tells browsers what to do and "
                                    "is no text; line %d of %s is written there as it stands: "
                                    "check that it is the page's own value",
                                    {templatePath, std::to_string(b.Item + 1), b.Tag,
                                     std::to_string(b.Item + 1), textPath}));
    return tagged;
}

} // namespace ravelto
