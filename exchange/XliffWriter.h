#pragma once
// XLIFF 1.2 written directly, byte for byte as pugixml's indenting save of
// the document WriteXliff describes lays it out, without building that
// document first.
#include "exchange/Exchange.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ravelto {

class Output;

// The file of WriteXliff (Xliff.h); version is the tool-version told.
// It is its opening, each page's <file> element and its closing, which a
// folder's export writes a page at a time (noPages: the file has none).
struct XliffFileHeader {
    std::string SourceLanguage;
    std::string TargetLanguage;
    int TagMask = -1; // the kinds of text taken; none told where negative
    std::string Version;
};
void WriteXliffOpening(Output& out, bool noPages);
void WriteXliffFile(const ExchangeTexts& page, const XliffFileHeader& header, Output& out);
// The same in three parts: up to its <body>, the <trans-unit> of the items
// [begin, end) (all of them, or a few at a time) and the rest.
void WriteXliffFileStart(const std::string& path, bool noItems, const XliffFileHeader& header,
                         Output& out);
void WriteXliffUnits(const ExchangeTexts& page, std::size_t begin, std::size_t end, Output& out);
void WriteXliffFileEnd(bool noItems, Output& out);
void WriteXliffClosing(Output& out, bool noPages);

void WriteXliffPages(const std::vector<ExchangePage>& pages, const std::string& sourceLanguage,
                     const std::string& targetLanguage, Output& out, int tagMask,
                     const std::string& version);

} // namespace ravelto
