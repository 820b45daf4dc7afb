#pragma once
// The file-open dialog of the main window. Its FileName is the one place that
// names the open document.
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

class TOpenDialog {
public:
    QString FileName; // a full path, or empty
    QString Filter;   // description|patterns, as the string table gives it

    // Shows the dialog; on confirmation FileName holds the chosen path.
    // The typed name need not exist; the current name is the starting point.
    bool Execute(QWidget* parent);

    // Tests answer the dialog without a person: the seam receives the
    // starting name and returns the chosen path, or an empty text for Cancel.
    std::function<QString(const QString& start)> Answer;

    // Filter in Qt's form, matching the patterns in any letter case.
    QString QtFilter() const;
};

// The file list's columns after the name (size, type, date) as wide as
// their texts, which the dialog otherwise cuts ("107…KiB", "25 Dec…:30"),
// and the name in the room they leave.
void ShowColumnsWhole(QFileDialog& dialog);

// A filter of the form "description|patterns[|description|patterns...]",
// patterns separated by ";", in Qt's form "description (patterns);;...". With
// anyCase, "*.htm" becomes "*.[hH][tT][mM]" so that it holds in any letter case
// whatever the file system or the dialog's own matching does.
QString QtFileFilter(const QString& filter, bool anyCase);
