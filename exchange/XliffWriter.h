#pragma once
// XLIFF 1.2 written directly, byte for byte as pugixml's indenting save of
// the document WriteXliff describes lays it out, without building that
// document first.
#include "exchange/Exchange.h"

#include <string>
#include <vector>

namespace ravelto {

class Output;

// The file of WriteXliff (Xliff.h); version is the tool-version told.
void WriteXliffPages(const std::vector<ExchangePage>& pages, const std::string& sourceLanguage,
                     const std::string& targetLanguage, Output& out, int tagMask,
                     const std::string& version);

} // namespace ravelto
