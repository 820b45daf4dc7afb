/*
 * Finds numbered interface texts by binary search in a table that must ascend by number, and
 * builds an exception's message from them, falling back to what() when no text is found.
 */
#include "settings/Strings.h"

#include "engine/Errors.h"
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

namespace {

int StringNumberOf(MessageId id) {
    switch (id) {
    case MessageId::TextLineFrame:
        return 57;
    case MessageId::TextLineCount:
        return 58;
    case MessageId::NoMemory:
        return 59;
    case MessageId::PartlyWritten:
        return 69;
    }
    // With base 100 this gives 99, a number without text, so ErrorText uses what().
    return -1;
}

} // namespace

QString ErrorText(const std::exception& error, int languageBase) {
    const auto* message = dynamic_cast<const MessageError*>(&error);
    const QString format =
        message ? LoadStr(languageBase + StringNumberOf(message->Id)) : QString();
    if (format.isEmpty())
        return QString::fromUtf8(error.what());
    // A null message left format empty and returned above, so it can be dereferenced here.
    return QString::fromUtf8(FormatMessage(format.toStdString(), message->Args));
}

} // namespace ravelto
