#pragma once
// The inline tags of a sentence drawn as small grey marks: in the list's
// rows (DrawMarkedText) and in the edit field (TTagField), which keeps them
// as the text "<c1>" underneath, so that copy, paste and the field's undo
// see the tags a translator would type.
#include <QColor>
#include <QKeySequence>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QFont;
class QFrame;
class QLabel;
class QPainter;
class TEditField;

// A piece of a sentence's text: a run of words, or a tag, [Begin, End) in
// the text's characters. A tag's Label is what its mark shows: "c1", "/c1",
// "br3".
struct TMarkPiece {
    bool IsTag = false;
    int Begin = 0;
    int End = 0;
    QString Label;
};

// The pieces of text in their order; a "<" that begins no tag stays in a run.
std::vector<TMarkPiece> MarkPieces(const QString& text);

// Where each piece stands when text is drawn in font from x = left, in a row
// of the given top and height: runs as wide as their words, marks as wide as
// their label in the mark's smaller font and a little room.
struct TMarkBox {
    TMarkPiece Piece;
    QRect Box;
};
std::vector<TMarkBox> LayoutMarks(const QString& text, const QFont& font, int left, int top,
                                  int height);

// The mark's font: a little smaller than the words around it.
QFont MarkFont(const QFont& font);

// Draws text into rect: its words in the painter's pen and font, its tags
// as grey rounded marks with their names. Nothing is drawn right of rect.
void DrawMarkedText(QPainter* painter, const QRect& rect, const QString& text);

// The marks' colours, the same in the list and the edit field.
// A grey with a touch of blue, apart from the greys at the edges of letters.
inline const QColor MarkFill{219, 223, 231};
inline const QColor MarkEdge{138, 145, 161};
inline const QColor MarkInk{70, 74, 84};

// The key that inserts the next tag the translation lacks.
inline const QKeySequence TagKey{Qt::CTRL | Qt::Key_T};

// The edit field of a sentence: Source tells the chosen row's original text
// when that row is a sentence (nothing otherwise, and the field edits a
// plain text). For a sentence the field shows its tags as marks, the caret
// steps over a tag as over one character (Backspace and Delete take it
// whole), and Ctrl+T inserts the next tag the translation lacks at the
// caret; with a selection, it puts the first tag pair that the translation
// lacks entirely around the selected words (or, when no pair is missing,
// the next missing tag after them).
class TTagField : public QObject {
    Q_OBJECT
public:
    // tip: the field's tooltip for a sentence, in the window's language.
    TTagField(TEditField* field, std::function<std::optional<QString>()> source,
              std::function<QString()> tip, QObject* parent = nullptr);

    // Whether the chosen row is a sentence.
    bool IsSentence() const { return Source().has_value(); }
    std::optional<QString> Source() const { return source_ ? source_() : std::nullopt; }

    // What Ctrl+T does; false when there is nothing to insert.
    bool InsertNextTag();

    // The red frame round the field and message below it, until the text
    // changes or another row is chosen; ClearFault takes them away.
    void ShowFault(const QString& message);
    void ClearFault();
    bool FaultShown() const;
    QString FaultText() const;

    // Draws the field's tags as marks again and sets its tooltip (after its
    // text was set, or the window's language changed).
    void Reformat();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void KeepCaretOutOfTags(int before, int now);

    TEditField* field_;
    std::function<std::optional<QString>()> source_;
    std::function<QString()> tip_;
    QFrame* frame_ = nullptr;
    QLabel* note_ = nullptr;
    bool moving_ = false;
};
