#include "exchange/Combine.h"

#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Writer.h"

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

std::string CutText(std::string_view line, std::size_t n) {
    // "<", the digits of n + 1 and ">" before the text, "</>" after it; only
    // their lengths count, their characters are not looked at.
    const std::size_t tag = DecimalDigits(n + 1) + 2;
    const std::size_t endMark = 3;
    if (line.size() < tag + endMark)
        return {};
    return std::string(line.substr(tag, line.size() - tag - endMark));
}

namespace {

// The encoding of the page that the template and the texts make together:
// a page whose only multi-byte characters stand in its texts is UTF-8 too.
Encoding PageEncoding(std::string_view templ, const std::vector<std::string>& textLines) {
    if (DetectEncoding(templ) == Encoding::Utf8)
        return Encoding::Utf8;
    std::string page(templ);
    for (const std::string& line : textLines) {
        page += '\n';
        page += line;
    }
    return DetectEncoding(page);
}

} // namespace

std::string CombineText(std::string_view templ, const std::vector<std::string>& textLines) {
    const Encoding encoding = PageEncoding(templ, textLines);
    std::string out;
    out.reserve(templ.size() + templ.size() / 4);
    std::size_t at = 0;
    for (std::size_t n = 0;; ++n) {
        const std::string placeholder = PlaceholderOf(n);
        const std::size_t p = templ.find(placeholder, at);
        if (p == std::string_view::npos)
            break;
        if (n >= textLines.size())
            ThrowListIndex(static_cast<long long>(n));
        out.append(templ, at, p - at);
        at = p + placeholder.size();
        const bool blankFollows = at < templ.size() && templ[at] == ' ';
        out += EncodeHtmlText(CutText(textLines[n], n), encoding, blankFollows);
    }
    out.append(templ, at);
    return out;
}

void Combine(const std::string& templatePath, const std::string& textPath,
             const std::string& destinationPath) {
    const std::string templ = ReadFileBytes(templatePath);
    const std::vector<std::string> textLines = ReadExchangeLines(textPath);
    const std::string_view text(templ);
    WriteFileAtomic(destinationPath, CombineText(text.substr(0, text.find('\0')), textLines));
}

} // namespace ravelto
