/*
 * Makes a wrapping plain-text widget behave like a line edit that grows with its text. Pasted,
 * dropped and input-method text passes through one filter that turns line breaks into blanks,
 * while text set by the program goes in as given. The base class's change signals are turned into
 * the field's own, with the last told caret position and line count kept to see what really
 * changed. Line count and height are worked out from the font, frame and document margin, so the
 * margin has to be fitted before lines are counted.
 */
#include "ui/EditField.h"

#include "ui/TagMarks.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// One line is as high as a line edit.
constexpr int OneLineHeight = 21;

// A text's line breaks as "\n", whichever way they were written.
QString WithNewlines(QString text) {
    // The pair goes first: replaced singly, "\r\n" would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar c :
         {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(c, QLatin1Char('\n'));
    return text;
}

} // namespace

TEditField::TEditField(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FitMargin();
    connect(this, &QPlainTextEdit::textChanged, this, &TEditField::OnTextChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TEditField::OnCursorMoved);
}

QString TEditField::text() const {
    // toPlainText() would turn no-break spaces into ordinary blanks; the raw text keeps them but
    // separates blocks with U+2029, hence the conversion.
    return WithNewlines(document()->toRawText());
}

void TEditField::setText(const QString& text) {
    // The text changes before the caret moves, so TextChanged goes out while the caret is not yet
    // at the end.
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

QString TEditField::selectedText() const {
    return WithNewlines(textCursor().selectedText());
}

bool TEditField::hasSelectedText() const {
    return textCursor().hasSelection();
}

int TEditField::selectionStart() const {
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() ? cursor.selectionStart() : -1;
}

int TEditField::selectionEnd() const {
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() ? cursor.selectionEnd() : -1;
}

int TEditField::selectionLength() const {
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() ? cursor.selectionEnd() - cursor.selectionStart() : -1;
}

void TEditField::setSelection(int start, int length) {
    // characterCount() includes the closing block separator, so "abc" counts 4 and its last caret
    // position is 3.
    const int last = std::max(document()->characterCount() - 1, 0);
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(start, 0, last));
    // Both ends are clamped separately after adding: in a text of 8 characters, start 10 and
    // length -7 select 3 to 8, with the caret at 3.
    cursor.setPosition(std::clamp(start + length, 0, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TEditField::deselect() {
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
}

int TEditField::cursorPosition() const {
    return textCursor().position();
}

void TEditField::setCursorPosition(int position) {
    const int last = std::max(document()->characterCount() - 1, 0);
    QTextCursor cursor = textCursor();
    // Moving without KeepAnchor also drops a selection.
    cursor.setPosition(std::clamp(position, 0, last));
    setTextCursor(cursor);
}

void TEditField::insert(const QString& text) {
    QTextCursor cursor = textCursor();
    cursor.insertText(Admitted(text));
    setTextCursor(cursor);
}

bool TEditField::isUndoAvailable() const {
    return document()->isUndoAvailable();
}

bool TEditField::isRedoAvailable() const {
    return document()->isRedoAvailable();
}

void TEditField::SetMarksShown(bool shown) {
    if (marks_ == shown)
        return;
    marks_ = shown;
    // The marks are painted on the viewport, which an update of the field itself would not
    // repaint.
    viewport()->update();
}

// Lays the text out in temporary layouts, so that any width can be tried without disturbing the
// document's own layout.
int TEditField::WantedLines(int width) const {
    const qreal margin = document()->documentMargin();
    const qreal room = width - 2 * frameWidth() - 2 * margin;
    if (room <= 0)
        return 1;
    QTextOption option;
    option.setWrapMode(wordWrapMode());
    int lines = 0;
    // No character is narrower than a pixel, so a longer stretch of a text
    // does not change whether it takes more lines than the field shows.
    const qsizetype enough = static_cast<qsizetype>(room) * (MostLines + 1) + 1;
    // With room 296, enough is 296 * 6 + 1 = 1777. seen never passes it, so the length given to
    // left() stays at zero or more; a negative one would return the whole text.
    qsizetype seen = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines <= MostLines;
         block = block.next()) {
        const QString words = block.text().left(enough - seen);
        seen += words.size();
        QTextLayout layout(words, font());
        layout.setTextOption(option);
        layout.beginLayout();
        int here = 0;
        for (QTextLine line = layout.createLine(); line.isValid() && lines + here <= MostLines;
             line = layout.createLine()) {
            // The width has to be set before the next createLine(), which starts where this line
            // ends.
            line.setLineWidth(room);
            ++here;
        }
        layout.endLayout();
        // An empty block still takes up a line.
        lines += std::max(here, 1);
    }
    // Counting stops once it reaches MostLines + 1, which is cut back here.
    return std::clamp(lines, 1, MostLines);
}

int TEditField::HeightForLines(int lines) const {
    const qreal line = QFontMetricsF(font()).lineSpacing();
    const int one =
        std::max(OneLineHeight, 2 * frameWidth() + static_cast<int>(std::ceil(line)) + 1);
    // The sum is rounded up once, not for each line: with a frame of 1 and a spacing of 15.4,
    // three lines need 21 + 31 = 52 pixels. A font too tall for 21 pixels raises the first line's
    // height instead.
    return one + static_cast<int>(std::ceil((std::clamp(lines, 1, MostLines) - 1) * line));
}

void TEditField::FitMargin() {
    const qreal line = QFontMetricsF(font()).lineSpacing();
    // The scroll bar stays away while the lines and a pixel fit.
    const qreal spare = OneLineHeight - 2 * frameWidth() - line - 1;
    // With a frame of 1 and a spacing of 15, 3 pixels are spare and the margin is 1; a spacing of
    // 20 leaves -2, which gives 0.
    document()->setDocumentMargin(std::max(std::floor(spare / 2), 0.0));
}

void TEditField::OnTextChanged() {
    emit TextChanged(text());
    const int lines = WantedLines(width());
    if (lines != lines_) {
        // Stored before the signal, so that a listener that changes the field again is compared
        // with the new count.
        lines_ = lines;
        emit LinesChanged();
    }
}

void TEditField::OnCursorMoved() {
    const int before = position_;
    position_ = cursorPosition();
    if (position_ != before)
        emit CaretMoved(before, position_);
}

QString TEditField::Admitted(const QString& text) {
    // Breaks are unified first, so "a\r\nb" gets one blank, not two.
    return WithNewlines(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void TEditField::keyPressEvent(QKeyEvent* e) {
    // Home and End on the keypad count as the plain keys.
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is the window's; no line break comes from it.
        e->ignore();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The base class must not see these keys, as it would move the caret; ignored, they go on
        // to the parent widget.
        e->ignore();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        // The ends of the text (or of its line), not of the wrapped line.
        if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
            QTextCursor cursor = textCursor();
            cursor.movePosition(
                e->key() == Qt::Key_Home ? QTextCursor::StartOfBlock : QTextCursor::EndOfBlock,
                modifiers & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
            ensureCursorVisible();
            e->accept();
            return;
        }
        // Home or End with Ctrl, for one, is left to the base class.
        break;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TEditField::paintEvent(QPaintEvent* e) {
    QPlainTextEdit::paintEvent(e);
    if (!marks_)
        return;
    // Opened only after the base class has finished painting, since a widget takes one painter at
    // a time.
    QPainter painter(viewport());
    DrawMarks(painter);
}

// Each tag's characters are covered by a mark as wide as they are, its name
// in the middle; a tag the line wraps in gets a mark on each line. A
// selected tag's mark is drawn in the selection's colours.
void TEditField::DrawMarks(QPainter& painter) {
    // Each block separator reads as one "\n", so offsets in this string serve as document
    // positions below.
    const QString all = text();
    const QTextCursor cursor = textCursor();
    const QFont small = MarkFont(font());
    const QPointF offset = contentOffset();
    const int bottom = viewport()->height();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const TMarkPiece& piece : MarkPieces(all)) {
        if (!piece.IsTag)
            continue;
        const QTextBlock block = document()->findBlock(piece.Begin);
        if (!block.isValid() || block.layout() == nullptr || !block.isVisible())
            continue;
        const QRectF where = blockBoundingGeometry(block).translated(offset);
        if (where.bottom() < 0)
            continue;
        // Stopping here relies on the pieces coming in text order.
        if (where.top() > bottom)
            break;
        // The selection has to cover the whole tag: for one at 4 to 9, a selection from 5 to 9
        // does not count.
        const bool selected = cursor.hasSelection() && cursor.selectionStart() <= piece.Begin &&
                              piece.End <= cursor.selectionEnd();
        const QTextLayout* layout = block.layout();
        // Text lines count from the start of their block, not of the document.
        const int begin = piece.Begin - block.position();
        const int end = piece.End - block.position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // The part of the tag on this line: a tag at 8 to 14, wrapped at 10, gives 8 to 10 and
            // then 10 to 14.
            const int from = std::max(begin, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (from >= to)
                continue;
            const qreal left = line.cursorToX(from);
            const qreal right = line.cursorToX(to);
            const QRectF box =
                QRectF(where.left() + left, where.top() + line.y(), right - left, line.height())
                    .adjusted(1, 1, -1, -1);
            if (box.width() <= 0 || box.height() <= 0)
                continue;
            painter.setPen(selected ? palette().color(QPalette::Highlight) : MarkEdge);
            painter.setBrush(selected ? palette().color(QPalette::Highlight) : MarkFill);
            // The half-pixel inset puts the one-pixel outline on whole pixels, so antialiasing
            // does not blur its straight edges.
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            painter.setPen(selected ? palette().color(QPalette::HighlightedText) : MarkInk);
            painter.setFont(small);
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, piece.Label);
        }
    }
}

void TEditField::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu(e->pos());
    // The caller owns the standard menu, and popup() returns at once, so the menu has to delete
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    emit MenuOpening(menu, cursorForPosition(e->pos()));
    menu->popup(e->globalPos());
}

void TEditField::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = Admitted(e->commitString());
    if (commit == e->commitString()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // Only the commit text differs; the preedit text, its attributes and the replacement range are
    // carried over.
    QInputMethodEvent admitted(e->preeditString(), e->attributes());
    admitted.setCommitString(commit, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&admitted);
}

void TEditField::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText())
        return;
    // Only the plain text is taken, and through insert(), so line breaks become blanks and a
    // selection is replaced.
    insert(source->text());
    ensureCursorVisible();
}

bool TEditField::canInsertFromMimeData(const QMimeData* source) const {
    // The same test as in insertFromMimeData, so that nothing is offered that would then be
    // dropped.
    return source != nullptr && source->hasText();
}

void TEditField::resizeEvent(QResizeEvent* e) {
    QPlainTextEdit::resizeEvent(e);
    // The window lays the field out for its width and asks for its lines
    // there; only a change of the text is told.
    lines_ = WantedLines(width());
}

void TEditField::changeEvent(QEvent* e) {
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // The margin comes first, as WantedLines reads it. LinesChanged is sent even for an equal
        // count, because the height of a line may have changed.
        FitMargin();
        lines_ = WantedLines(width());
        emit LinesChanged();
    }
}
