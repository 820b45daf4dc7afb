/*
 * Turns failures into thrown errors whose text is complete at the throw. The plain ones hand a
 * literal format to Say; those with a MessageId go through MessageError, which gets its format
 * from EnglishFormat and keeps the id and arguments beside the finished text.
 */
#include "engine/Errors.h"

#include "engine/Messages.h"

namespace ravelto {

void ThrowCannotOpen(const std::string& path) {
    throw Error(Say("cannot open the file %s", {path}));
}

void ThrowCannotCreate(const std::string& path) {
    throw Error(Say("cannot create the file %s", {path}));
}

void ThrowListIndex(long long index) {
    throw Error(Say("the list index exceeds its maximum (%d)", {std::to_string(index)}));
}

void ThrowNotEncodedIn(const std::string& path, std::string_view encoding) {
    throw Error(Say("the file %s is not encoded in %s", {path, std::string(encoding)}));
}

const char* EnglishFormat(MessageId id) {
    switch (id) {
    case MessageId::TextLineFrame:
        return "line %d of the text file %s does not read <%d>...</>";
    case MessageId::TextLineCount:
        return "the text file %s has %d line(s), but the page has %d text(s)";
    case MessageId::NoMemory:
        return "not enough memory to read %s";
    case MessageId::PartlyWritten:
        return "%s was written only in part; its complete new contents are in %s";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

// Arguments are used from left to right, and %d and %s take the next one alike: "%s has %d" with
// "a" and "3" gives "a has 3". Inserted text is not scanned again, so a % inside a path stays as
// it is.
std::string FormatMessage(const std::string& format, const std::vector<std::string>& args) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == '%') {
                text += '%';
                ++i;
                continue;
            }
            // Once args are used up, a placeholder is copied as it stands, like a % before any
            // other letter.
            if ((kind == 'd' || kind == 's') && next < args.size()) {
                text += args[next++];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

// The base class is initialised first, so Say has read args before they are moved into Args.
MessageError::MessageError(MessageId id, std::vector<std::string> args)
    : Error(Say(EnglishFormat(id), args)), Id(id), Args(std::move(args)) {}

void ThrowTextLineFrame(std::size_t line, const std::string& path) {
    const std::string number = std::to_string(line);
    // The format names the line twice, first as its place in the file and then as the number
    // expected in its frame.
    throw MessageError(MessageId::TextLineFrame, {number, path, number});
}

void ThrowTextLineCount(const std::string& path, std::size_t lines, std::size_t texts) {
    throw MessageError(MessageId::TextLineCount,
                       {path, std::to_string(lines), std::to_string(texts)});
}

void ThrowNoMemory(const std::string& path) {
    throw MessageError(MessageId::NoMemory, {path});
}

void ThrowPartlyWritten(const std::string& path, const std::string& copy) {
    throw MessageError(MessageId::PartlyWritten, {path, copy});
}

} // namespace ravelto
