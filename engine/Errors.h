#pragma once
// The errors the program reports, their texts said (Say) in the language of
// messages when they are thrown. The program's own messages (MessageError)
// carry what they name too, so that a window can say them from its string
// table.
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "cannot open the file %s"
[[noreturn]] void ThrowCannotOpen(const std::string& path);
// "cannot create the file %s"
[[noreturn]] void ThrowCannotCreate(const std::string& path);
// "the list index exceeds its maximum (%d)"
[[noreturn]] void ThrowListIndex(long long index);
// "the file %s is not encoded in %s": a text file whose bytes are not valid in
// the encoding it is read in.
[[noreturn]] void ThrowNotEncodedIn(const std::string& path, std::string_view encoding);

// The program's own messages.
enum class MessageId {
    TextLineFrame, // line %d of the text file %s does not read <%d>...</>
    TextLineCount, // the text file %s has %d line(s), but the page has %d text(s)
    NoMemory,      // not enough memory to read %s
    PartlyWritten, // %s was written only in part; its complete new contents are in %s
};

class MessageError : public Error {
public:
    MessageError(MessageId id, std::vector<std::string> args);
    MessageId Id;
    std::vector<std::string> Args; // in the order of the format's %d and %s
};

// The English format of a message, with %d and %s where its arguments go.
const char* EnglishFormat(MessageId id);
// format with each %d or %s replaced by the next of args; "%%" is "%".
std::string FormatMessage(const std::string& format, const std::vector<std::string>& args);

[[noreturn]] void ThrowTextLineFrame(std::size_t line, const std::string& path);
[[noreturn]] void ThrowTextLineCount(const std::string& path, std::size_t lines, std::size_t texts);
[[noreturn]] void ThrowNoMemory(const std::string& path);
[[noreturn]] void ThrowPartlyWritten(const std::string& path, const std::string& copy);

// f(), with running out of memory reported as "not enough memory to read path".
template <typename F> decltype(auto) ReadingFile(const std::string& path, F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        ThrowNoMemory(path);
    }
}

} // namespace ravelto
