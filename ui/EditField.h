#pragma once
// The edit field of the Translate page: a text that wraps over up to five
// lines and grows as it does. It speaks as much of a line edit's language
// (text(), setText(), cursorPosition(), setSelection() ...) as the window
// needs, so that a text is edited as in a one-line field: Home and End go
// to the ends of the text, not of the wrapped line, and the field itself
// never takes Enter, Up or Down (the window acts on them). No line break
// gets into a text: a page's text never holds one (each line of a `pre`
// block is a text of its own, and the exported text file holds a text a
// line), so one that is pasted or dropped becomes a blank, as a line edit
// has it.
//
// A sentence's inline tags are drawn as grey marks over their characters
// after the text is painted, so that formats a highlighter gives the
// document (an underline, a colour) stay beside them.
#include <QPlainTextEdit>
#include <QTextCursor>

class QMenu;

class TEditField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TEditField(QWidget* parent = nullptr);

    // The most lines the field grows to; a longer text scrolls.
    static constexpr int MostLines = 5;

    // The text, every character as given (a no-break space stays one; a
    // line break the program put in reads "\n").
    QString text() const;
    // The text replaced as given, the caret at its end, the undo steps
    // dropped.
    void setText(const QString& text);
    // The selection's characters ("\n" for a line break); empty without one.
    QString selectedText() const;
    bool hasSelectedText() const;
    // Where the selection begins and ends, -1 for both without one.
    int selectionStart() const;
    int selectionEnd() const;
    int selectionLength() const;
    // The selection from start over length characters (to the left for a
    // negative length), the caret at its far end.
    void setSelection(int start, int length);
    void deselect();
    int cursorPosition() const;
    void setCursorPosition(int position);
    // Replaces the selection (or inserts at the caret) with text, as one
    // step of the field's undo.
    void insert(const QString& text);
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;

    // The sentence's tags drawn as marks, or not.
    void SetMarksShown(bool shown);
    bool MarksShown() const { return marks_; }

    // The lines the text takes at the given width of the field (one at
    // least, MostLines at most), and the field's height for a number of
    // lines: one line is as high as a line edit, 21 pixels.
    int WantedLines(int width) const;
    int HeightForLines(int lines) const;

signals:
    // The text changed (also by the program), as a line edit tells it.
    void TextChanged(const QString& text);
    // The caret moved from before to now.
    void CaretMoved(int before, int now);
    // The text now takes another number of lines at the field's width.
    void LinesChanged();
    // The right-click menu, built and about to be shown: whoever listens
    // may add to it; at is the text at the click.
    void MenuOpening(QMenu* menu, const QTextCursor& at);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The document's margin, so that one line fills a field of 21 pixels.
    void FitMargin();
    void OnTextChanged();
    void OnCursorMoved();
    // The text as it may go into the field: a blank for each line break.
    static QString Admitted(const QString& text);
    void DrawMarks(QPainter& painter);

    bool marks_ = false;
    int position_ = 0; // the caret's position as last told
    int lines_ = 1;    // the lines as last told
};
