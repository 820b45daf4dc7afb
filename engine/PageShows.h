#pragma once
// Which of the document's texts a reader sees in the page as a browser
// shows it, and which not: the page's title (shown only in the window's
// caption), header content values, attribute values (tool tips, hints), and
// the texts of noscript and template elements.
#include "engine/Document.h"

#include <vector>

namespace ravelto {

// One flag per item, true for a text the page does not show. An image's
// alternative text counts as shown: the image stands for it.
std::vector<bool> TextsNotShown(const Document& doc);

} // namespace ravelto
