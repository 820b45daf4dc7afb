#pragma once
// The errors the program reports. Their texts are the class library's own and
// German in both interface languages; the windows show them as they stand.
#include <stdexcept>
#include <string>
#include <string_view>

namespace ravelto {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Datei %s kann nicht geöffnet werden"
[[noreturn]] void ThrowCannotOpen(const std::string& path);
// "Datei %s kann nicht erstellt werden"
[[noreturn]] void ThrowCannotCreate(const std::string& path);
// "Der Index der Liste überschreitet das Maximum (%d)"
[[noreturn]] void ThrowListIndex(long long index);
// "Datei %s ist nicht in %s kodiert": a text file whose bytes are not valid in
// the encoding it is read in.
[[noreturn]] void ThrowNotEncodedIn(const std::string& path, std::string_view encoding);

} // namespace ravelto
