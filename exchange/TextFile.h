#pragma once
// Reading a text file of numbered texts in the encoding of the page it goes
// into.
#include "engine/Encoding.h"

#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// A text file's lines: with a byte-order mark (skipped) or a named encoding
// the file is decoded and its lines are UTF-8 (Decoded); otherwise they are
// its bytes as they stand. A NUL ends the file's text. Throws "Datei %s kann
// nicht geöffnet werden", and "Datei %s ist nicht in %s kodiert" when the
// file is not valid in its named encoding; an encoding label browsers do not
// know throws std::invalid_argument.
struct TextFile {
    std::string Path;
    std::vector<std::string> Lines;
    bool Decoded = false;
    bool Utf8 = false; // the undecoded bytes are valid UTF-8
};
TextFile ReadTextFile(const std::string& path, std::string_view encodingLabel = {});

// What a UTF-8 page holds of bytes that are no UTF-8 (stray bytes), which
// the text file its export wrote holds too: the page's texts, one for each
// line (apply), or, where only the page's template is at hand (combine), that
// template.
struct PageStrays {
    const std::vector<std::string>* Texts = nullptr;
    std::string_view Template;
};

// The file's lines in the page's encoding: decoded lines converted into it
// (a character it lacks as "&#N;"), the bytes of the others checked in it.
// Stray bytes in the lines of a UTF-8 page are taken where the page holds
// them: a line may hold those its text holds; with a template alone, the
// template and lines together must hold more multi-byte sequences than stray
// bytes, as the page's encoding is detected. Throws "Datei %s ist nicht in
// %s kodiert".
std::vector<std::string> LinesIn(const TextFile& file, Encoding page,
                                 const PageStrays& strays = {});

} // namespace ravelto
