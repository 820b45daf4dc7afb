/*
 * Tells for a row of the text box whether its text was typed, came from the memory or is
 * unchanged, and shows this as a mark and a tool tip in a narrow column. RowChange makes the
 * decision, and both the drawing and the tip ask it, so the two agree. It relies on a table of
 * origins kept between calls and rebuilt when the form's steps change. SetUpRowState hooks the
 * tips to the list and its header; AcceptsSuggestion separately tells whether an accepted text
 * equals one of the row's suggestions.
 */
#include "ui/RowState.h"

#include "engine/Messages.h"
#include "engine/TextItem.h"
#include "exchange/Apply.h"
#include "ui/Edit.h"
#include "ui/Main.h"
#include "ui/Suggestions.h"
#include "ui/TextBox.h"
#include "ui/Warnings.h"
#include "ui_Main.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cstdint>
#include <vector>

namespace {

// The memory's mark: a blue drum, the sign of a store of texts.
const QColor MemoryInk{30, 90, 200};

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A message in the window's language, its first letter a capital.
QString Line(const TForm1& form, const char* format, std::initializer_list<std::string> args = {}) {
    // Say takes no language of its own, so it is set anew before each message.
    ravelto::SetMessageLanguage(form.LanguageBase == 100 ? ravelto::MessageLanguage::German
                                                         : ravelto::MessageLanguage::English);
    QString line = FromUtf8(ravelto::Say(format, args));
    if (!line.isEmpty())
        line[0] = line[0].toUpper();
    return line;
}

// Per item whether the last step done that changed it came from the memory
// (2), was typed (1) or there is none (0); made anew when the steps change.
const std::vector<std::uint8_t>& StepOrigins(const TForm1& form) {
    // One table serves all callers: the reference returned shows other contents once a later call
    // rebuilds it, so read it at once and don't keep it.
    static const ravelto::UndoSteps* steps = nullptr;
    static std::uint64_t generation = 0;
    static std::vector<std::uint8_t> origins;
    const std::size_t items = form.Doc.TextItems.size();
    // The address tells one form's steps from another's, the generation tells an edit, and the
    // size catches a document with another number of items.
    if (steps == &form.Steps && generation == form.Steps.Generation() && origins.size() == items)
        return origins;
    steps = &form.Steps;
    generation = form.Steps.Generation();
    origins.assign(items, 0);
    // A later step overwrites an earlier one: an item filled from the memory and then typed over
    // ends as 1. Items past the end are skipped, as they would write outside the table.
    for (const ravelto::EditStep& step : form.Steps.Done())
        for (const ravelto::TextChange& change : step.Changes)
            if (change.Item < items)
                origins[change.Item] = step.FromMemory ? 2 : 1;
    return origins;
}

// A tick in a green round: typed and accepted.
void DrawTypedMark(QPainter* painter, const QRect& rect) {
    // DrawRowState goes on to the warning mark with the same painter, so pen, brush and hint must
    // be put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF round(rect.left() + 1.5, rect.top() + 1.5, 9, 9);
    painter->setPen(Qt::NoPen);
    painter->setBrush(TranslatedInk);
    painter->drawEllipse(round);
    QPen tick(Qt::white, 1.4);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter->setPen(tick);
    const QPointF points[] = {{round.left() + 2.2, round.top() + 4.6},
                              {round.left() + 3.9, round.top() + 6.4},
                              {round.left() + 6.9, round.top() + 2.7}};
    painter->drawPolyline(points, 3);
    painter->restore();
}

// A blue drum with a pale lid: from the memory.
void DrawMemoryMark(QPainter* painter, const QRect& rect) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal left = rect.left() + 1.5;
    const qreal top = rect.top() + 1;
    const qreal width = 9;
    const qreal lid = 3;
    const qreal height = 10;
    QPainterPath drum;
    drum.moveTo(left, top + lid / 2);
    drum.lineTo(left, top + height - lid / 2);
    // Qt counts angles anticlockwise from three o'clock, so 180 plus 180 runs along the lower half
    // from left to right.
    drum.arcTo(QRectF(left, top + height - lid, width, lid), 180, 180);
    drum.lineTo(left + width, top + lid / 2);
    // Runs back clockwise from right to left, again through the lower half: the body ends at the
    // front rim of the lid, which is painted over it last.
    drum.arcTo(QRectF(left, top, width, lid), 0, -180);
    drum.closeSubpath();
    painter->setPen(QPen(MemoryInk.darker(140), 0.8));
    painter->setBrush(MemoryInk);
    painter->drawPath(drum);
    // A band round the middle, and the lid.
    painter->setPen(QPen(QColor(200, 220, 255), 0.8));
    painter->setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, unlike arcTo, hence the factor 16.
    painter->drawArc(QRectF(left, top + height / 2 - lid / 2, width, lid), 180 * 16, 180 * 16);
    painter->setPen(QPen(MemoryInk.darker(140), 0.8));
    painter->setBrush(QColor(200, 220, 255));
    painter->drawEllipse(QRectF(left, top, width, lid));
    painter->restore();
}

std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The tool tips of the state column's cells and title.
class TStateTips : public QObject {
public:
    // The form is the parent and deletes this object, so the reference doesn't outlive it.
    explicit TStateTips(TForm1& form) : QObject(&form), form_(form) {}

protected:
    // Returning true ends the event here; false lets the watched widget show its own tip.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ToolTip)
            return false;
        auto* box = static_cast<TTextBox*>(form_.ui->TextBox);
        if (!box->TwoColumns())
            return false;
        const QPoint at = static_cast<QHelpEvent*>(e)->pos();
        const int first = box->FirstColumnWidth();
        // The right edge is exclusive: with a first column of 300, x = 300 belongs to the state
        // column and 299 does not.
        if (at.x() < first || at.x() >= first + RowStateWidth)
            return false;
        const QPoint global = static_cast<QHelpEvent*>(e)->globalPos();
        if (watched == box->Header()->viewport()) {
            QToolTip::showText(global, RowStateTitleTip(form_), box->Header()->viewport());
            return true;
        }
        if (watched != box->viewport())
            return false;
        const QModelIndex index = box->indexAt(at);
        const QString tip =
            index.isValid() ? RowStateTip(form_, static_cast<std::size_t>(index.row())) : QString();
        // A cell without a state has the row's own tip.
        if (tip.isEmpty())
            return false;
        // setLeft keeps the right edge and so alters the width; the width must therefore be set
        // after it. The tip goes away when the mouse leaves this rectangle.
        QRect cell = box->visualRect(index);
        cell.setLeft(first);
        cell.setWidth(RowStateWidth);
        QToolTip::showText(global, tip, box->viewport(), cell);
        return true;
    }

private:
    TForm1& form_;
};

} // namespace

TRowChange RowChange(const TForm1& form, std::size_t row) {
    const ravelto::Document& doc = form.Doc;
    // A changed text is judged by its last step, before MemoryOriginals is looked at. One that no
    // step accounts for counts as typed.
    if (ravelto::HasSpan(doc, row) && ravelto::TextChanged(doc, row)) {
        const std::vector<std::uint8_t>& origins = StepOrigins(form);
        return row < origins.size() && origins[row] == 2 ? TRowChange::FromMemory
                                                         : TRowChange::Typed;
    }
    // The text itself is unchanged here, but a non-empty entry still marks the row as from the
    // memory.
    if (row < form.MemoryOriginals.size() && !form.MemoryOriginals[row].empty())
        return TRowChange::FromMemory;
    return TRowChange::None;
}

QString RowStateTip(const TForm1& form, std::size_t row) {
    QStringList lines;
    switch (RowChange(form, row)) {
    case TRowChange::Typed:
        lines << Line(form, "changed since the load");
        break;
    case TRowChange::FromMemory:
        // FromMemory is reached in two ways; the original is named only when the row's own text is
        // unchanged, the case RowChange decided by that entry.
        if (row < form.MemoryOriginals.size() && !form.MemoryOriginals[row].empty() &&
            !(ravelto::HasSpan(form.Doc, row) && ravelto::TextChanged(form.Doc, row)))
            lines << Line(form, "from the memory, the translation of %s",
                          {form.MemoryOriginals[row]});
        else
            lines << Line(form, "from the memory");
        break;
    case TRowChange::None:
        break;
    }
    // Independent of the change, so a typed row with a warning gets both parts. With neither the
    // result is empty, which the event filter takes as no tip.
    if (form.Warnings.Has(row))
        lines << Line(form, "a check warns:") + QLatin1Char('\n') + form.Warnings.ToolTip(row);
    return lines.join(QLatin1Char('\n'));
}

QString RowStateTitleTip(const TForm1& form) {
    return Line(form, "state: changed since the load, from the memory, a check warns");
}

void DrawRowState(const TForm1& form, QPainter* painter, std::size_t row, const QRect& rect) {
    // With a left edge of 100 the change mark has 102 to 113 and the warning mark starts at 114,
    // so both fit side by side.
    const QRect change(rect.left() + 2, rect.top(), 12, rect.height());
    switch (RowChange(form, row)) {
    case TRowChange::Typed:
        DrawTypedMark(painter, change);
        break;
    case TRowChange::FromMemory:
        DrawMemoryMark(painter, change);
        break;
    case TRowChange::None:
        break;
    }
    DrawWarningMark(form, painter, static_cast<int>(row),
                    QRect(rect.left() + 14, rect.top(), RowStateWidth - 14, rect.height()));
}

bool AcceptsSuggestion(const TForm1& form, int row, const QString& accepted) {
    if (form.Suggestions == nullptr || row < 0 || form.Suggestions->Row() != row)
        return false;
    // Converted only after the test for a negative row, which would otherwise become a huge index.
    const auto k = static_cast<std::size_t>(row);
    const bool preformatted = k < form.Doc.TextItems.size() && form.Doc.TextItems[k].IsPreformatted;
    // Ends at the first match or the first number without a suggestion.
    for (int n = 0;; ++n) {
        const std::optional<QString> suggestion = form.Suggestions->Suggestion(n);
        if (!suggestion)
            return false;
        // The field's text is cleaned at the accept; the suggestion alike.
        if (ravelto::CleanAcceptedText(Utf8(*suggestion), preformatted) == Utf8(accepted))
            return true;
    }
}

// Tool tip events reach the viewports rather than the views, so the filter sits there. Each call
// adds another filter, so one call per form is enough.
void SetUpRowState(TForm1& form) {
    auto* box = static_cast<TTextBox*>(form.ui->TextBox);
    auto* tips = new TStateTips(form);
    box->viewport()->installEventFilter(tips);
    box->Header()->viewport()->installEventFilter(tips);
}
