#include "ui/TextBox.h"

#include "engine/TextItem.h"
#include "settings/Strings.h"
#include "ui/Codec.h"
#include "ui/Edit.h"
#include "ui/Main.h"
#include "ui/Pictures.h"
#include "ui/RowState.h"
#include "ui/Suggestions.h"
#include "ui/Warnings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <array>

namespace {

// The first column is never narrower than this.
constexpr int SmallestColumn = 40;

} // namespace

const QPixmap& ImageListIcon(int index) {
    static const std::array<QPixmap, 4> icons = {
        ResourcePicture(QStringLiteral(":/item-text.png")),
        ResourcePicture(QStringLiteral(":/item-image.png")),
        ResourcePicture(QStringLiteral(":/item-content.png")),
        ResourcePicture(QStringLiteral(":/item-attribute.png"))};
    return icons.at(static_cast<std::size_t>(index));
}

int IconIndexOf(const ravelto::TTextItem& item) {
    if (item.IsImage)
        return 1;
    if (item.IsContent)
        return 2;
    if (item.IsAttribute)
        return 3;
    return 0;
}

QString NotShownNote(int languageBase) {
    return ravelto::LoadStr(languageBase + 82);
}

TTextBoxModel::TTextBoxModel(TForm1& form, QObject* parent)
    : QAbstractListModel(parent), form_(form) {}

int TTextBoxModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    const auto& doc = form_.Doc;
    return static_cast<int>(doc.TextItems.size());
}

QVariant TTextBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto& doc = form_.Doc;
    if (role == Qt::DisplayRole)
        return ravelto::DecodeText(doc.DisplayText(row), doc.Encoding);
    if (role == Qt::DecorationRole)
        return ImageListIcon(IconIndexOf(doc.TextItems[row]));
    if (role != Qt::ToolTipRole)
        return {};
    // A text the page does not show says so; a text changed since the load
    // shows the one it was loaded with.
    QStringList tip;
    if (row < form_.NotShown.size() && form_.NotShown[row]) {
        QString note = NotShownNote(form_.LanguageBase);
        if (!note.isEmpty())
            note[0] = note[0].toUpper();
        tip << note;
    }
    if (row < form_.MemoryConflicts.size() && form_.MemoryConflicts[row])
        tip << ConflictNote(form_.LanguageBase);
    if (row < form_.MemoryOriginals.size() && !form_.MemoryOriginals[row].empty() &&
        !(ravelto::HasSpan(doc, row) && ravelto::TextChanged(doc, row)))
        tip << QStringLiteral("Original: ") + QString::fromStdString(form_.MemoryOriginals[row]);
    else if (ravelto::HasSpan(doc, row) && ravelto::TextChanged(doc, row))
        tip << QStringLiteral("Original: ") +
                   ravelto::DecodeText(ravelto::LoadedText(doc, row), doc.Encoding);
    if (const QString warned = form_.Warnings.ToolTip(row); !warned.isEmpty())
        tip << warned;
    if (tip.isEmpty())
        return {};
    return tip.join(QLatin1Char('\n'));
}

void TTextBoxModel::RowChanged(int row) {
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

TTextBoxDelegate::TTextBoxDelegate(TForm1& form, QObject* parent)
    : QStyledItemDelegate(parent), form_(form) {}

void TTextBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The canvas gets the list's font and colours, the selection's for the
    // selected row; the window draws the row; a focused row gets its frame.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(option.font);
    painter->setBrush(option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // A translated row (changed since the load, or a reopened page's text the
    // memory knows as a translation) is written in its own ink.
    if (!selected && form_.RowTranslated(static_cast<std::size_t>(index.row())))
        painter->setPen(TranslatedInk);
    form_.TextBoxDrawItem(painter, index.row(), option.rect);
    // With two columns the state column shows the warning.
    const auto* box = qobject_cast<const TTextBox*>(option.widget);
    if (box == nullptr || !box->TwoColumns())
        DrawWarningMark(form_, painter, index.row(), option.rect);
    painter->restore();
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(option);
        frame.backgroundColor = painter->brush().color();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
    }
}

QSize TTextBoxDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The width plays no part: what does not fit is cut off at the list's edge.
    return {1, TextBoxRowHeight};
}

TTextBox::TTextBox(QWidget* parent) : QListView(parent) {
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setObjectName(QStringLiteral("TextBoxHeader"));
    // The text as loaded, the row's state, the text now.
    auto* titles = new QStandardItemModel(0, 3, header_);
    header_->setModel(titles);
    header_->setSectionsClickable(false);
    header_->setStretchLastSection(true);
    header_->setMinimumSectionSize(RowStateWidth);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setSectionResizeMode(1, QHeaderView::Fixed);
    header_->resizeSection(1, RowStateWidth);
    // The second column stretches with the list; only a width the user
    // gives the first one is kept.
    connect(header_, &QHeaderView::sectionResized, this, [this](int section) {
        if (section == 0 && header_->sectionSize(0) < SmallestColumn)
            header_->resizeSection(0, SmallestColumn);
        userSized_ = userSized_ || (section == 0 && !placing_ &&
                                    (QGuiApplication::mouseButtons() & Qt::LeftButton));
        viewport()->update();
    });
    SetTwoColumns(true);
}

void TTextBox::SetTwoColumns(bool two) {
    twoColumns_ = two;
    header_->setVisible(two);
    updateGeometries();
    viewport()->update();
}

int TTextBox::FirstColumnWidth() const {
    return twoColumns_ ? header_->sectionSize(0) : viewport()->width();
}

void TTextBox::SetFirstColumnWidth(int width) {
    userSized_ = true;
    header_->resizeSection(0, std::max(width, SmallestColumn));
}

int TTextBox::UserColumnWidth() const {
    return userSized_ ? header_->sectionSize(0) : 0;
}

void TTextBox::SetColumnTitles(const QString& first, const QString& second) {
    auto* titles = static_cast<QStandardItemModel*>(header_->model());
    titles->setHorizontalHeaderLabels({first, QString(), second});
}

// The header stands above the rows, inside the list's frame; the first
// column is half the rows' width until the user sets its width.
void TTextBox::updateGeometries() {
    const int height = twoColumns_ ? header_->sizeHint().height() : 0;
    setViewportMargins(0, height, 0, 0);
    QListView::updateGeometries();
    if (!twoColumns_)
        return;
    const QRect rows = viewport()->geometry();
    header_->setGeometry(rows.left(), rows.top() - height, rows.width(), height);
    if (!userSized_ && rows.width() > 0) {
        placing_ = true;
        header_->resizeSection(0, rows.width() / 2);
        placing_ = false;
    }
}

// The list view skips its geometries while a layout of its rows is pending;
// the header follows every resize all the same.
void TTextBox::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    updateGeometries();
}

QItemSelectionModel::SelectionFlags TTextBox::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return index.isValid() ? QItemSelectionModel::ClearAndSelect
                               : QItemSelectionModel::NoUpdate;
    return command;
}

void SetUpTextBox(TForm1& form, QListView* view) {
    form.TextBoxModel = new TTextBoxModel(form, view);
    view->setModel(form.TextBoxModel);
    view->setItemDelegate(new TTextBoxDelegate(form, view));
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font = view->font();
    font.setPixelSize(11);
    view->setFont(font);
}
