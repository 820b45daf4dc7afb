// The warnings of the checks an accepted text passes.
#include "ui/Warnings.h"

#include "engine/Messages.h"
#include "engine/TextItem.h"
#include "settings/Strings.h"
#include "ui/Codec.h"
#include "ui/Main.h"
#include "ui/Spelling.h"
#include "ui/Terms.h"
#include "ui/TextBox.h"
#include "ui_Main.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QStatusBar>
#include <algorithm>

namespace {

// Keeps the checks' findings per row in form.Warnings and shows them as a count, a mark and a tool
// tip. Findings come in two ways: through the list model's signals connected in SetUpWarnings, and
// through CheckAccepted and CheckWarnedAgain, which the rest of the window calls. Both run
// Findings, store its result with Set, where an empty result removes the warning, and end in
// ShowCount. The actions and the count label are found by their object names, so SetUpWarnings has
// to run before ApplyWarningsLanguage can caption them.
const QString NextName = QStringLiteral("mNextWarning");
const QString PreviousName = QStringLiteral("mPrevWarning");
const QString CountName = QStringLiteral("WarningCount");

// The language is an offset into the string numbers: with a LanguageBase of 100, n = 97 loads
// string 197.
QString S(const TForm1& form, int n) {
    return ravelto::LoadStr(form.LanguageBase + n);
}

std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Gives -1 with no row selected, which Next and Previous take as a start outside the list.
int SelectedRow(const QListView* view) {
    const QModelIndexList rows = view->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ShowCount(TForm1& form) {
    auto* label = form.findChild<QLabel*>(CountName);
    if (label == nullptr)
        return;
    const int count = form.Warnings.Count();
    label->setText(count == 0 ? QString()
                              : ravelto::FormatCount(S(form, 97), static_cast<std::size_t>(count)));
    label->setVisible(count != 0);
    // SetUpWarnings sets this property; a bar that was there before is neither shown nor hidden
    // here.
    if (label->property("barOfOurOwn").toBool())
        form.statusBar()->setVisible(count != 0);
}

// What the checks find in row's text now, against the text it was loaded
// with; nothing for a row whose text is still the loaded one, unless it was
// just accepted as it is.
std::vector<ravelto::Finding> Findings(TForm1& form, std::size_t row, bool accepted) {
    const ravelto::Document& doc = form.Doc;
    // Comes first, so that a row without a span yields nothing even when accepted.
    if (!ravelto::HasSpan(doc, row))
        return {};
    if (!accepted && !ravelto::TextChanged(doc, row))
        return {};
    // Set before each check, as the window's language may have changed since the last one.
    ravelto::SetMessageLanguage(form.LanguageBase == 100 ? ravelto::MessageLanguage::German
                                                         : ravelto::MessageLanguage::English);
    // Both sides are decoded with the document's encoding, so that the check compares characters
    // and not differently encoded bytes.
    const std::string source =
        Utf8(ravelto::DecodeText(ravelto::LoadedText(doc, row), doc.Encoding));
    const std::string now = Utf8(ravelto::DecodeText(doc.TextItems[row].Text, doc.Encoding));
    ravelto::CheckOptions options;
    // A sentence's tags are checked before the accept, which they refuse.
    options.WholeSentences = false;
    // The speller that underlines the edit field's words.
    if (const TSpelling* spelling = SpellingOf(form)) {
        options.TargetLanguage = Utf8(spelling->Language());
        options.Spelling = spelling->Speller();
    }
    options.Terms = WindowGlossary(form);
    return ravelto::CheckPair(source, now, options);
}

void Go(TForm1& form, bool forward) {
    const int from = SelectedRow(form.ui->TextBox);
    const int row = forward ? form.Warnings.Next(from) : form.Warnings.Previous(from);
    if (row >= 0)
        form.ChooseRow(row);
}

} // namespace

void TWarnings::Clear(std::size_t rows) {
    rows_.assign(rows, {});
}

void TWarnings::Set(std::size_t row, std::vector<ravelto::Finding> findings) {
    // A row past the end makes the list grow; with 3 rows, Set(5) makes 6, and rows 3 and 4 stay
    // without a warning.
    if (row >= rows_.size())
        rows_.resize(row + 1);
    rows_[row] = std::move(findings);
}

int TWarnings::Count() const {
    // Counts rows, not findings: a row with three findings adds one.
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const auto& f) { return !f.empty(); }));
}

QString TWarnings::ToolTip(std::size_t row) const {
    if (!Has(row))
        return {};
    QStringList lines;
    for (const ravelto::Finding& finding : rows_[row])
        lines << QString::fromStdString(finding.Check) + QStringLiteral(": ") +
                     QString::fromStdString(finding.Message);
    return lines.join(QLatin1Char('\n'));
}

int TWarnings::Next(int row) const {
    const int n = static_cast<int>(rows_.size());
    // The last step, n, comes back to row itself, so a sole warned row is found again from itself.
    // An empty list skips the loop, and with it the division by zero.
    for (int step = 1; step <= n; ++step) {
        // With n = 5 and row = 3 the order is 4, 0, 1, 2, 3; without a selection it begins at 0.
        const int k = ((row < 0 ? -1 : row) + step) % n;
        if (Has(static_cast<std::size_t>(k)))
            return k;
    }
    return -1;
}

int TWarnings::Previous(int row) const {
    const int n = static_cast<int>(rows_.size());
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, hence the added n: with n = 5 and
        // row = 1, step 2 gives -1, then 4. Without a selection the search begins at the last row.
        const int k = (((row < 0 ? 0 : row) - step) % n + n) % n;
        if (Has(static_cast<std::size_t>(k)))
            return k;
    }
    return -1;
}

void SetUpWarnings(TForm1& form) {
    auto* next = new QAction(&form);
    next->setObjectName(NextName);
    next->setShortcut(QKeySequence(Qt::Key_F4));
    auto* previous = new QAction(&form);
    previous->setObjectName(PreviousName);
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    form.ui->mEdit->addSeparator();
    form.ui->mEdit->addAction(next);
    form.ui->mEdit->addAction(previous);
    QObject::connect(next, &QAction::triggered, &form, [&form] { Go(form, true); });
    QObject::connect(previous, &QAction::triggered, &form, [&form] { Go(form, false); });
    const auto enable = [&form, next, previous] {
        const bool open = form.ui->mClose->isEnabled();
        next->setEnabled(open);
        previous->setEnabled(open);
    };
    // Called once by hand, because the signal below comes only when the state changes.
    enable();
    QObject::connect(form.ui->mClose, &QAction::enabledChanged, &form, enable);

    // A status bar the window has for other counts stays; one made for the
    // warnings only shows while there are some, so that the window keeps its
    // size for the preview otherwise.
    const bool barOfOurOwn = form.findChild<QStatusBar*>() == nullptr;
    auto* count = new QLabel(&form);
    count->setObjectName(CountName);
    count->setProperty("barOfOurOwn", barOfOurOwn);
    // statusBar() creates a missing bar, so the search for an existing one has to be done before
    // this call.
    form.statusBar()->addPermanentWidget(count);
    count->hide();
    if (barOfOurOwn)
        form.statusBar()->hide();

    // New lists have no warnings; a row whose text changes (an undo, a
    // redo) is checked again.
    QObject::connect(form.TextBoxModel, &QAbstractItemModel::modelReset, &form, [&form] {
        // Sized from the document, which must therefore hold its new items before the model is
        // reset.
        form.Warnings.Clear(form.Doc.TextItems.size());
        ShowCount(form);
    });
    QObject::connect(form.TextBoxModel, &QAbstractItemModel::dataChanged, &form,
                     [&form](const QModelIndex& top, const QModelIndex& bottom) {
                         // The range includes bottom. With accepted false, a row that an undo
                         // brings back to its loaded text loses its warning.
                         for (int row = top.row(); row <= bottom.row(); ++row)
                             form.Warnings.Set(
                                 static_cast<std::size_t>(row),
                                 Findings(form, static_cast<std::size_t>(row), false));
                         ShowCount(form);
                     });
}

void ApplyWarningsLanguage(TForm1& form) {
    if (auto* next = form.findChild<QAction*>(NextName))
        next->setText(S(form, 95));
    if (auto* previous = form.findChild<QAction*>(PreviousName))
        previous->setText(S(form, 96));
    ShowCount(form);
}

void CheckAccepted(TForm1& form, int acceptedRow) {
    // The rows whose text changed were checked as they changed; the one
    // accepted as it was loaded is checked too ("unchanged").
    if (acceptedRow >= 0) {
        form.Warnings.Set(static_cast<std::size_t>(acceptedRow),
                          Findings(form, static_cast<std::size_t>(acceptedRow), true));
        // Set changes nothing in the model, so the view must be told to repaint the mark.
        form.ui->TextBox->viewport()->update();
    }
    ShowCount(form);
}

void CheckWarnedAgain(TForm1& form) {
    const std::size_t rows = form.Doc.TextItems.size();
    // Passing true keeps a row that was accepted with its loaded text under check; false would
    // simply drop its warning.
    for (std::size_t row = 0; row < rows; ++row)
        if (form.Warnings.Has(row))
            form.Warnings.Set(row, Findings(form, row, true));
    form.ui->TextBox->viewport()->update();
    ShowCount(form);
}

void DrawWarningMark(const TForm1& form, QPainter* painter, int row, const QRect& rect) {
    if (row < 0 || !form.Warnings.Has(static_cast<std::size_t>(row)))
        return;
    // A small orange triangle with a dark "!" at the row's right end.
    const int size = std::min(rect.height() - 2, 11);
    const int right = rect.right() - 3;
    // Centres the mark: a height of 20 gives size 11 and an offset of 4.
    const int top = rect.top() + (rect.height() - size) / 2;
    // Gives the caller its own pen, brush and hints back at restore().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QColor(150, 80, 0));
    painter->setBrush(QColor(255, 170, 0));
    painter->drawPolygon(QPolygon({QPoint(right - size, top + size), QPoint(right, top + size),
                                   QPoint(right - size / 2, top)}));
    painter->restore();
}
