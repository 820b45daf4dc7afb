#pragma once
// Where a run over many pages may write. An exchange file comes from a
// translator, often a stranger: the pages it names are written only where
// they lie below the folder the run works in, and a page the user named on
// the command line is the only one that may lie elsewhere. Every check runs
// before the first file is written, so a refused run writes nothing.
#include "exchange/Exchange.h"
#include "exchange/Site.h"

#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// The path as a message shows it: control characters (and the backslash)
// as C escapes, "a\nb.html", so that a name cannot break the line or drive
// the terminal.
std::string EscapedPath(std::string_view path);

// The pages that apply writes when none is named, each by the path the file
// gives it, from the working folder. Refuses, naming the file, line and the
// path as written, a path that holds a control character, is absolute,
// climbs out with "..", leads out through a symbolic link (of the page or
// of any folder on the way), or names a file with several hard links (which
// may be a file outside as well).
void RefusePagesOutside(const ExchangeContent& content, const std::vector<std::string>& pages);

// The pages apply found below a folder named on the command line: each must
// lie below that folder once every symbolic link is followed. A page named
// itself on the command line may lie anywhere.
void RefuseFoundOutside(const std::vector<FoundFile>& pages);

// One page that combine writes: destFolder/Name, the name taken from the
// template and the extension from the page the exchange file names.
struct CombineTarget {
    std::string Name;     // below the destination folder
    std::string Template; // the template's path, for the message
    std::string Page;     // the exchange file's page it fills, for the message
};

// Refuses a target whose name holds a control character, climbs out of
// destFolder, leads out of it through a symbolic link (of the page or of a
// folder on the way), or is a file with several hard links.
void RefuseTargetsOutside(const ExchangeContent& content, const std::string& destFolder,
                          const std::vector<CombineTarget>& targets);

// The line of the exchange file that names the page: the <file> element of
// an XLIFF file, the first reference of a PO file; 0 when it cannot tell.
std::size_t LineNaming(const ExchangeContent& content, const std::string& page);

} // namespace ravelto
