#pragma once
// Export of a document into a template file and a numbered text file.
#include "engine/Document.h"

#include <optional>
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

// Makes the folder and every missing folder above it, as mkdir -p does.
// Throws Error "cannot create the folder FOLDER: REASON", REASON the
// system's, for one that cannot be made (a file in the way, no permission).
void MakeFolder(const std::string& folder);

// Why the folder could not be made, without making it: the system's reason
// where a file stands in its way or the nearest folder above it that is
// there cannot be written; nothing for a folder that is there or can be made.
std::optional<std::string> WhyFolderCannotBeMade(const std::string& folder);

// Writes the template file (Template's lines), then the text file (one line
// "<k>Text</>" per item, k from 1). Each file is replaced atomically.
// Makes a missing folder (MakeFolder).
// Throws "Datei %s kann nicht erstellt werden", with nothing written, for
// an empty folder, and where either file is the page itself or both are one
// file (also through links).
void ExportFiles(const Document& doc, const std::string& documentPath, const std::string& folder);

} // namespace ravelto
