#pragma once
// The list's state column, between the text as loaded and the text now:
// per row whether its text was changed (typed and accepted), came from the
// translation memory (Fill from memory, a suggestion accepted as offered,
// or a reopened page's text the memory knows as a translation), and
// whether a check fails on it. Each state has its mark, drawn from lines
// and areas so that it is sharp at every scale, and its tool tip.
#include <QString>
#include <cstddef>

class QPainter;
class QRect;
class TForm1;

// The column's width: two marks of 12 pixels side by side, the kind of
// change and the failed check.
inline constexpr int RowStateWidth = 28;

enum class TRowChange { None, Typed, FromMemory };

// How row's text now came about.
TRowChange RowChange(const TForm1& form, std::size_t row);
// The column's tool tip for row: its state in words and what the checks
// found, in the window's language; empty for a row in none of the states.
QString RowStateTip(const TForm1& form, std::size_t row);
// The column's title tip, naming its marks.
QString RowStateTitleTip(const TForm1& form);

// Draws row's marks into rect, the column's cell.
void DrawRowState(const TForm1& form, QPainter* painter, std::size_t row, const QRect& rect);

// Whether accepted is one of the memory's suggestions shown for row, as
// the field takes them: an accept of it counts as from the memory.
bool AcceptsSuggestion(const TForm1& form, int row, const QString& accepted);

// The tool tips of the column and its title.
void SetUpRowState(TForm1& form);
