#pragma once
#include <QString>

namespace ravelto {

// The interface text with this number: English at 0 to 69, German at 100 to
// 169, the version number at 999. A number without text gives an empty text.
QString LoadStr(int number);

} // namespace ravelto
