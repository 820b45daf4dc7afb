#include "engine/Errors.h"

namespace ravelto {

void ThrowCannotOpen(const std::string& path) {
    throw Error("Datei " + path +
                " kann nicht ge\xc3\xb6"
                "ffnet werden");
}

void ThrowCannotCreate(const std::string& path) {
    throw Error("Datei " + path + " kann nicht erstellt werden");
}

void ThrowListIndex(long long index) {
    throw Error("Der Index der Liste \xc3\xbc"
                "berschreitet das Maximum (" +
                std::to_string(index) + ")");
}

void ThrowNotEncodedIn(const std::string& path, std::string_view encoding) {
    throw Error("Datei " + path + " ist nicht in " + std::string(encoding) + " kodiert");
}

} // namespace ravelto
