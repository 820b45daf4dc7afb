#pragma once
// Export of a document into a template file and a numbered text file.
#include "engine/Document.h"

#include <string>
#include <vector>

namespace ravelto {

class Output;

// "<folder>/<name>.templ" and "<folder>/<name>.txt", name being the document's
// file name without its extension.
std::string TemplatePathFor(const std::string& documentPath, const std::string& folder);
std::string TextPathFor(const std::string& documentPath, const std::string& folder);

// The text file: one line "<k>Text</>" per item, k from 1, each followed by
// CR LF.
void WriteTextFile(const std::vector<TTextItem>& items, Output& out);

// Writes the template file (Template's lines), then the text file (one line
// "<k>Text</>" per item, k from 1). Each file is replaced atomically.
// Throws "Datei %s kann nicht erstellt werden", with nothing written, for
// an empty folder, and where either file is the page itself or both are one
// file (also through links).
void ExportFiles(const Document& doc, const std::string& documentPath, const std::string& folder);

} // namespace ravelto
