#include "exchange/Combine.h"

#include "engine/Errors.h"
#include "engine/Lines.h"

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

std::vector<std::string> CombineLines(std::vector<std::string> templateLines,
                                      const std::vector<std::string>& textLines) {
    std::size_t n = 0;
    for (std::string& line : templateLines) {
        const std::string placeholder = "%_" + std::to_string(n) + "_%";
        const std::size_t p = line.find(placeholder);
        if (p == std::string::npos)
            continue;
        if (n >= textLines.size())
            ThrowListIndex(static_cast<long long>(n));
        line.replace(p, placeholder.size(), CutText(textLines[n], n));
        ++n;
    }
    return templateLines;
}

void Combine(const std::string& templatePath, const std::string& textPath,
             const std::string& destinationPath) {
    std::vector<std::string> templateLines = ReadExchangeLines(templatePath);
    const std::vector<std::string> textLines = ReadExchangeLines(textPath);
    const std::vector<std::string> combined = CombineLines(std::move(templateLines), textLines);
    WriteFileAtomic(destinationPath, JoinLines(combined));
}

} // namespace ravelto
