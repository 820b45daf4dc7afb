#pragma once
// What the exchange readers' fuzz targets share: a failed check prints both
// sides and aborts, so that libFuzzer keeps the input; the comparison of
// what a reader read with what it reads again of the file written from it.
#include "engine/Errors.h"
#include "exchange/Exchange.h"
#include "exchange/Holdable.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace fuzz {

inline std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "\n*** %s\n%s\n", what, detail.c_str());
    std::abort();
}

// A reader's refusal names the file it read, and its message is all there
// is: any other exception would end the command without the file's name.
// A file the program wrote itself (mustRead) is never refused.
template <typename Read>
bool ReadOrRefuse(Read read, const std::string& path, ravelto::ExchangeContent& content,
                  bool mustRead = false) {
    try {
        content = read();
        return true;
    } catch (const ravelto::Error& e) {
        const std::string message = e.what();
        if (mustRead)
            Fail("the file written from what was read is refused", message);
        if (message.rfind(path, 0) != 0)
            Fail("a refusal does not name the file", message);
        return false;
    } catch (const std::exception& e) {
        Fail("a reader threw what is not an Error", e.what());
    }
}

// What the readers promise of what they read: every unit has its page's
// path, and no translation holds a character that no page can hold, but
// those its own source holds (XLIFF's placeholders carry them back).
inline void CheckRead(const ravelto::ExchangeContent& content) {
    for (const ravelto::ExchangeFilePage& page : content.Pages) {
        if (page.Path.empty())
            Fail("a page without a path", "");
        for (const ravelto::ExchangeUnit& unit : page.Units)
            if (unit.Target && ravelto::UnholdableAdded(*unit.Target, unit.Source))
                Fail("a translation holds a control character", Quoted(*unit.Target));
    }
    for (const auto& [source, target] : content.Texts)
        if (target && ravelto::UnholdableIn(*target))
            Fail("a translation holds a control character", Quoted(*target));
}

// Every unit as page, number and text, in no particular order.
using Places = std::set<std::tuple<std::string, std::size_t, std::string>>;

inline std::string Show(const Places& places) {
    std::string out;
    for (const auto& [page, number, source] : places)
        out += Quoted(page) + ":" + std::to_string(number) + " " + Quoted(source) + "\n";
    return out;
}

inline void CheckSamePlaces(const Places& written, const Places& readAgain) {
    if (written != readAgain)
        Fail("the file written from what was read reads back otherwise",
             "written:\n" + Show(written) + "read again:\n" + Show(readAgain));
}

} // namespace fuzz
