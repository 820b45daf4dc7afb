#pragma once
// The checks a text passes when it is accepted: what they find per row, the
// mark and tool tip of a warned row, the Edit menu's entries that go to the
// next and the previous warned row, and the count of warnings. A warning
// never keeps a text from being written.
#include "checks/Checks.h"

#include <QString>
#include <cstddef>
#include <vector>

class QLabel;
class QPainter;
class QRect;
class TForm1;

class TWarnings {
public:
    // No row is warned: the lists were made anew.
    void Clear(std::size_t rows);
    void Set(std::size_t row, std::vector<ravelto::Finding> findings);
    bool Has(std::size_t row) const { return row < rows_.size() && !rows_[row].empty(); }
    // The rows that have a warning.
    int Count() const;
    // The checks' messages of row, one a line; empty without a warning.
    QString ToolTip(std::size_t row) const;
    // The next and the previous warned row from row (not row itself),
    // starting again at the other end; -1 without one.
    int Next(int row) const;
    int Previous(int row) const;

private:
    std::vector<std::vector<ravelto::Finding>> rows_;
};

// The entries Next warning (F4) and Previous warning (Shift+F4) at the end
// of the Edit menu, the count of warnings in the status bar, and the lists'
// changes that clear or renew the warnings.
void SetUpWarnings(TForm1& form);
// The captions in the window's language.
void ApplyWarningsLanguage(TForm1& form);
// The accepted row's findings, also where its text is the one loaded; the
// rows whose text changes are checked as they change.
void CheckAccepted(TForm1& form, int acceptedRow);
// The warned rows checked again, as accepted (a word was added to the
// dictionary or ignored since).
void CheckWarnedAgain(TForm1& form);
// The mark at the right end of a warned row.
void DrawWarningMark(const TForm1& form, QPainter* painter, int row, const QRect& rect);
