/*
 * Shows inline tags in a text as small labelled marks and keeps them whole while the text is
 * edited in a field. MarkPieces splits a text into plain runs and tags; LayoutMarks gives each
 * piece a rectangle, and DrawMarkedText paints those rectangles. TTagField listens to the field's
 * signals and filters its events: a text change clears the fault and renews the marks, a caret
 * move into a tag is carried to its edge, and keys insert a missing tag or select one for
 * deletion. The text keeps its tags as ordinary characters throughout, so positions in pieces are
 * positions in the text.
 */
#include "ui/TagMarks.h"

#include "engine/InlineTags.h"
#include "ui/EditField.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>

// A font is sized in pixels or in points, and pixelSize() is -1 for the latter, hence two
// branches. 12 pixels become 10 and 8 become 7, the floor; 10 points become 8, and 7 points stop
// at 6 rather than 5.6.
QFont MarkFont(const QFont& font) {
    QFont small = font;
    if (font.pixelSize() > 0)
        small.setPixelSize(std::max(font.pixelSize() - 2, 7));
    else
        small.setPointSizeF(std::max(font.pointSizeF() * 0.8, 6.0));
    return small;
}

namespace {

constexpr int MarkPadding = 3; // on each side of the label
constexpr int MarkGap = 1;     // between a mark and the words beside it

// The characters of text before byte `byte` of its UTF-8.
int CharactersBefore(const QByteArray& utf8, std::size_t byte) {
    // The scanner counts bytes, QString counts UTF-16 units. In "é<c1>" the tag begins at byte 2
    // but at character 1. The byte must not fall inside a character, which holds for the start of
    // a tag.
    return static_cast<int>(
        QString::fromUtf8(utf8.constData(), static_cast<qsizetype>(byte)).size());
}

// The tag around position at of text (strictly inside it), if there is one.
std::optional<TMarkPiece> TagAround(const QString& text, int at) {
    for (const TMarkPiece& piece : MarkPieces(text))
        if (piece.IsTag && piece.Begin < at && at < piece.End)
            return piece;
    return std::nullopt;
}

} // namespace

// The pieces cover the text in order without gaps, and no empty plain run is made. "a<c1>b" gives
// plain 0 to 1, tag 1 to 5 labelled "c1", plain 5 to 6; End is exclusive. An empty text gives no
// pieces.
std::vector<TMarkPiece> MarkPieces(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const ravelto::TagScan scan = ravelto::ScanTags(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    std::vector<TMarkPiece> pieces;
    int at = 0;
    for (const ravelto::InlineTag& tag : scan.Tags) {
        const int begin = CharactersBefore(utf8, tag.Begin);
        // Tags are ASCII: the tag has as many characters as bytes.
        const int end = begin + static_cast<int>(tag.End - tag.Begin);
        if (begin > at)
            pieces.push_back({false, at, begin, QString()});
        const std::string spelling = tag.Spelling();
        // "<c1>" shows "c1", "</c1>" "/c1", "<br3/>" "br3".
        QString label =
            QString::fromLatin1(spelling.data() + 1, static_cast<qsizetype>(spelling.size()) - 2);
        if (label.endsWith(QLatin1Char('/')))
            label.chop(1);
        pieces.push_back({true, begin, end, label});
        at = end;
    }
    if (at < text.size())
        pieces.push_back({false, at, static_cast<int>(text.size()), QString()});
    return pieces;
}

std::vector<TMarkBox> LayoutMarks(const QString& text, const QFont& font, int left, int top,
                                  int height) {
    const QFontMetrics words(font);
    const QFontMetrics marks(MarkFont(font));
    std::vector<TMarkBox> boxes;
    int x = left;
    for (const TMarkPiece& piece : MarkPieces(text)) {
        if (!piece.IsTag) {
            const int width =
                words.horizontalAdvance(text.mid(piece.Begin, piece.End - piece.Begin));
            boxes.push_back({piece, QRect(x, top, width, height)});
            x += width;
            continue;
        }
        // A label 12 pixels wide makes a mark of 18, and with the gap on both sides x moves on by
        // 20.
        const int width = marks.horizontalAdvance(piece.Label) + 2 * MarkPadding;
        // The mark is no taller than the line and is centred in it: a height of 20 with a mark
        // font of 13 gives a mark of 14, set 3 pixels down.
        const int markHeight = std::min(height, marks.height() + 1);
        x += MarkGap;
        boxes.push_back({piece, QRect(x, top + (height - markHeight) / 2, width, markHeight)});
        x += width + MarkGap;
    }
    return boxes;
}

void DrawMarkedText(QPainter* painter, const QRect& rect, const QString& text) {
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    const QFont font = painter->font();
    const QFont small = MarkFont(font);
    for (const TMarkBox& box : LayoutMarks(text, font, rect.left(), rect.top(), rect.height())) {
        // The boxes run from left to right, so nothing after this one can be visible either.
        if (box.Box.left() > rect.right())
            break;
        if (!box.Piece.IsTag) {
            // Set for each run of words, since a mark before it leaves the small font in the
            // painter.
            painter->setFont(font);
            painter->drawText(QRect(box.Box.left(), rect.top(), box.Box.width() + 1, rect.height()),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              text.mid(box.Piece.Begin, box.Piece.End - box.Piece.Begin));
            continue;
        }
        // The caller's pen and brush are put back after the mark, so that the next words keep
        // their colour.
        const QPen words = painter->pen();
        const QBrush ground = painter->brush();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(MarkEdge);
        painter->setBrush(MarkFill);
        // The half pixel on each side keeps the one-pixel outline, which is centred on its path,
        // inside the box.
        painter->drawRoundedRect(QRectF(box.Box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(MarkInk);
        painter->setFont(small);
        painter->drawText(box.Box, Qt::AlignCenter | Qt::TextSingleLine, box.Piece.Label);
        painter->setPen(words);
        painter->setBrush(ground);
    }
    painter->restore();
}

TTagField::TTagField(TEditField* field, std::function<std::optional<QString>()> source,
                     std::function<QString()> tip, QObject* parent)
    : QObject(parent), field_(field), source_(std::move(source)), tip_(std::move(tip)) {
    frame_ = new QFrame(field_);
    frame_->setObjectName(QStringLiteral("TagFaultFrame"));
    // Clicks pass through the frame to the field beneath it.
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame_->setStyleSheet(
        QStringLiteral("QFrame { border: 2px solid #d00000; background: transparent; }"));
    frame_->hide();
    // The message stands just below the field, over the list's first row,
    // until the text changes.
    note_ = new QLabel(field_->parentWidget() ? field_->parentWidget() : field_);
    note_->setObjectName(QStringLiteral("TagFaultNote"));
    note_->setAttribute(Qt::WA_TransparentForMouseEvents);
    note_->setStyleSheet(QStringLiteral("QLabel { color: #b00000; background: #ffe8e8; "
                                        "border: 1px solid #d00000; padding: 0 3px; }"));
    note_->hide();
    field_->installEventFilter(this);
    connect(field_, &TEditField::TextChanged, this, [this] {
        ClearFault();
        Reformat();
    });
    connect(field_, &TEditField::CaretMoved, this, &TTagField::KeepCaretOutOfTags);
}

void TTagField::Reformat() {
    const bool sentence = IsSentence();
    // tip_ may be an empty function, which must not be called. An empty text removes the tooltip
    // when the field holds no sentence.
    field_->setToolTip(sentence && tip_ ? tip_() : QString());
    // The field draws the marks over the tags' characters, which stay in
    // its text as they are.
    field_->SetMarksShown(sentence);
}

// In "a<c1>b" the tag spans 1 to 5. Right from 1 arrives at 2 and is sent to 5; Left from 5
// arrives at 4 and is sent to 1. The edges themselves are allowed positions.
void TTagField::KeepCaretOutOfTags(int before, int now) {
    if (moving_ || !IsSentence())
        return;
    const std::optional<TMarkPiece> tag = TagAround(field_->text(), now);
    if (!tag)
        return;
    // Moving right the caret goes past the tag, moving left before it.
    const int to = now > before ? tag->End : tag->Begin;
    // Moving the caret here can raise CaretMoved again; the flag makes that nested call return at
    // once.
    moving_ = true;
    if (field_->hasSelectedText()) {
        // The anchor is the end of the selection that the caret is not at. A negative length below
        // is intended: it leaves the caret at the left end, so the selection can go on growing
        // that way.
        const int anchor =
            field_->selectionStart() == now ? field_->selectionEnd() : field_->selectionStart();
        field_->setSelection(anchor, to - anchor);
    } else {
        field_->setCursorPosition(to);
    }
    moving_ = false;
}

// Puts in one tag, or one pair round a selection, and returns whether it did. Without an original
// nothing is touched.
bool TTagField::InsertNextTag() {
    const std::optional<QString> source = Source();
    if (!source)
        return false;
    const QByteArray original = source->toUtf8();
    const std::string_view originalBytes(original.constData(),
                                         static_cast<std::size_t>(original.size()));
    if (field_->hasSelectedText()) {
        // The first pair of the original of which the translation has
        // neither tag goes round the selection, in one step of the undo.
        const QByteArray typed = field_->text().toUtf8();
        const std::vector<ravelto::InlineTag> given =
            ravelto::ScanTags(
                std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())))
                .Tags;
        const auto has = [&](const ravelto::InlineTag& tag) {
            return std::find(given.begin(), given.end(), tag) != given.end();
        };
        for (const ravelto::InlineTag& tag : ravelto::ScanTags(originalBytes).Tags) {
            // A pair is passed over if the translation already has either of its tags, so a
            // half-placed pair is not doubled.
            if (tag.TagKind != ravelto::InlineTag::Kind::Open || has(tag))
                continue;
            // The copy still carries the opening tag's Begin and End; only its spelling and the
            // comparison are used.
            ravelto::InlineTag closing = tag;
            closing.TagKind = ravelto::InlineTag::Kind::Close;
            if (has(closing))
                continue;
            const QString open = QString::fromStdString(tag.Spelling());
            const QString close = QString::fromStdString(closing.Spelling());
            const int start = field_->selectionStart();
            const QString words = field_->selectedText();
            // insert() replaces the selection. With "Salut" selected at 0 and c1 missing, the text
            // becomes "<c1>Salut</c1>", and the selection is set to start 4, length 5, so the same
            // words stay selected and another call can wrap them in the next pair.
            field_->insert(open + words + close);
            field_->setSelection(start + static_cast<int>(open.size()),
                                 static_cast<int>(words.size()));
            return true;
        }
        // No pair is missing: the next missing tag goes after the selection.
        const int end = field_->selectionEnd();
        // Deselecting comes first, because insert() would otherwise replace the selected words
        // with the tag.
        field_->deselect();
        field_->setCursorPosition(end);
    }
    const QByteArray typed = field_->text().toUtf8();
    const std::optional<std::string> next = ravelto::NextMissingTag(
        originalBytes, std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())));
    if (!next)
        return false;
    field_->insert(QString::fromStdString(*next));
    return true;
}

void TTagField::ShowFault(const QString& message) {
    // The frame is a child of the field and takes the field's own coordinates, while the note is
    // placed in those of the parent: a field at y 30 and 24 high has its note at 54.
    frame_->setGeometry(field_->rect());
    frame_->show();
    frame_->raise();
    note_->setText(message);
    note_->adjustSize();
    note_->move(field_->x(), field_->y() + field_->height());
    note_->show();
    note_->raise();
}

void TTagField::ClearFault() {
    frame_->hide();
    note_->hide();
}

bool TTagField::FaultShown() const {
    // isHidden() tells only whether the note itself was hidden, so a fault counts as shown even
    // while the window is not on screen.
    return !note_->isHidden();
}

QString TTagField::FaultText() const {
    return FaultShown() ? note_->text() : QString();
}

bool TTagField::eventFilter(QObject* watched, QEvent* e) {
    // The frame has no layout to follow the field's size. The event then goes on to the field as
    // usual.
    if (watched == field_ && e->type() == QEvent::Resize)
        frame_->setGeometry(field_->rect());
    if (watched != field_ || e->type() != QEvent::KeyPress || !IsSentence())
        return QObject::eventFilter(watched, e);
    const auto* key = static_cast<QKeyEvent*>(e);
    if (QKeySequence(key->keyCombination()) == TagKey) {
        InsertNextTag();
        // The key is consumed even when no tag was missing, so the field never handles it.
        return true;
    }
    // Backspace and Delete take a tag beside the caret whole: it is
    // selected, and the field's own key removes the selection.
    const bool back = key->key() == Qt::Key_Backspace;
    if ((back || key->key() == Qt::Key_Delete) && key->modifiers() == Qt::NoModifier &&
        !field_->hasSelectedText()) {
        const int cursor = field_->cursorPosition();
        for (const TMarkPiece& piece : MarkPieces(field_->text())) {
            // Between two adjoining tags Backspace takes the left one and Delete the right one. In
            // "a<c1>b" with the caret at 5, Backspace selects 1 to 5.
            if (piece.IsTag && (back ? piece.End == cursor : piece.Begin == cursor)) {
                moving_ = true;
                field_->setSelection(piece.Begin, piece.End - piece.Begin);
                moving_ = false;
                break;
            }
        }
    }
    // The key is passed on, not consumed: the field must still receive it to delete what was just
    // selected.
    return QObject::eventFilter(watched, e);
}
