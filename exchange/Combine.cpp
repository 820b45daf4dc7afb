#include "exchange/Combine.h"

#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Output.h"
#include "engine/Writer.h"
#include "exchange/TextFile.h"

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

void WriteCombined(std::string_view templ, const std::vector<std::string>& textLines, Output& out) {
    // A page whose only multi-byte characters stand in its texts is UTF-8 too.
    WriteCombined(templ, textLines, DetectEncoding(templ, textLines), out);
}

void WriteCombined(std::string_view templ, const std::vector<std::string>& textLines,
                   Encoding encoding, Output& out) {
    std::size_t at = 0;
    for (std::size_t n = 0;; ++n) {
        const std::string placeholder = PlaceholderOf(n);
        const std::size_t p = templ.find(placeholder, at);
        if (p == std::string_view::npos)
            break;
        if (n >= textLines.size())
            ThrowListIndex(static_cast<long long>(n));
        out.Append(templ.substr(at, p - at));
        at = p + placeholder.size();
        const bool blankFollows = at < templ.size() && templ[at] == ' ';
        WriteHtmlText(out, CutView(textLines[n], n), encoding, blankFollows);
    }
    out.Append(templ.substr(at));
}

std::string CombineText(std::string_view templ, const std::vector<std::string>& textLines) {
    std::string combined;
    StringOutput out(combined);
    WriteCombined(templ, textLines, out);
    out.Drain();
    return combined;
}

void Combine(const std::string& templatePath, const std::string& textPath,
             const std::string& destinationPath, std::string_view textEncoding) {
    const std::string templ = ReadFileBytes(templatePath);
    const TextFile file = ReadTextFile(textPath, textEncoding);
    const std::string_view text = std::string_view(templ).substr(0, templ.find('\0'));
    // The page's encoding as the template (and texts taken as they stand)
    // tell it; a text file in an encoding of its own is put into that one.
    const Encoding encoding =
        file.Decoded ? DetectEncoding(text) : DetectEncoding(text, file.Lines);
    const std::vector<std::string> textLines = LinesIn(file, encoding);
    // A missing text line stops the writing; the destination stays as it was.
    WriteFileAtomic(destinationPath,
                    [&](Output& out) { WriteCombined(text, textLines, encoding, out); });
}

} // namespace ravelto
