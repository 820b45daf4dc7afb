#include "settings/Strings.h"

#include "resources/StringTable.h"

#include <algorithm>

namespace ravelto {

QString LoadStr(int number) {
    const std::span<const StringEntry> table = StringTable();
    const auto it = std::lower_bound(
        table.begin(), table.end(), number,
        [](const StringEntry& entry, int wanted) { return entry.number < wanted; });
    if (it == table.end() || it->number != number)
        return QString();
    return QString::fromUtf8(it->text);
}

} // namespace ravelto
