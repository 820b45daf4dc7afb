#pragma once
// libgettextpo's read and write of a PO file, guarded: the library reports
// problems through a handler, which notes the first one; a fatal problem in
// the middle of a read or a write must not return (the library would go on
// with what failed), so the handler jumps back to the call. The count of
// errors a read ends with is the one fatal problem after which the library
// finishes the read as it should, so the handler returns from that one.
#include <gettext-po.h>

#include <memory>
#include <string>
#include <type_traits>

namespace ravelto {

using PoFile = std::unique_ptr<std::remove_pointer_t<po_file_t>, void (*)(po_file_t)>;

// The file at path as the library reads it. Throws the library's first
// problem ("path:line:column: what"), or notPo where it names none.
PoFile ReadPoByLibrary(const std::string& path, const std::string& notPo);

// The library's write of file to path; whether it wrote without a problem.
bool WritePoByLibrary(po_file_t file, const std::string& path);

} // namespace ravelto
