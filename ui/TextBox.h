#pragma once
// The list TextBox: a model whose rows are the document's row texts, one
// per item, and a delegate that has the main window draw each row. Rows are
// all of one height and nothing is created per row, so a list of tens of
// thousands of items scrolls as fast as one of ten.
#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QStyledItemDelegate>

class QHeaderView;
class QPixmap;
class TForm1;
namespace ravelto {
class TTextItem;
}

// The image list: 0 plain text (T), 1 image alternative text (G),
// 2 header content (C), 3 attribute text (A), each 12 by 12 pixels.
const QPixmap& ImageListIcon(int index);
// The icon of an item's kind.
int IconIndexOf(const ravelto::TTextItem& item);
// The note of a row whose text the page does not show (the title, an
// attribute value), in the language of languageBase.
QString NotShownNote(int languageBase);
// The ink of a row whose text was changed since the load (a dark green that
// reads as well as the black of the others on the white ground).
inline const QColor TranslatedInk{0, 110, 40};

class TTextBoxModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TTextBoxModel(TForm1& form, QObject* parent = nullptr);

    // One row per item that has its display text.
    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the row's text (DisplayText) as characters.
    QVariant data(const QModelIndex& index, int role) const override;

    // Bracket every change of the document's lists, so that no row is ever
    // shown without its item.
    void BeginChange() { beginResetModel(); }
    void EndChange() { endResetModel(); }
    // Row changed its text.
    void RowChanged(int row);

private:
    TForm1& form_;
};

class TTextBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TTextBoxDelegate(TForm1& form, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TForm1& form_;
};

// The list view: one row selected at most, and once a row is chosen the
// user cannot take the selection away (Ctrl with a click or with Space on the
// selected row keeps it); only a load leaves no row selected. With two
// columns a header above the rows names them (the text as loaded, the text
// now) and sets the first one's width; with one the rows show the text now.
class TTextBox : public QListView {
    Q_OBJECT
public:
    explicit TTextBox(QWidget* parent = nullptr);

    QHeaderView* Header() const { return header_; }
    bool TwoColumns() const { return twoColumns_; }
    void SetTwoColumns(bool two);
    // The first column's width in pixels (the whole row with one column).
    int FirstColumnWidth() const;
    void SetFirstColumnWidth(int width);
    // The width the user gave the first column, or 0 while it is half the
    // rows' width.
    int UserColumnWidth() const;
    void SetColumnTitles(const QString& first, const QString& second);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QHeaderView* header_ = nullptr;
    bool twoColumns_ = true;
    bool userSized_ = false; // the first column's width set by the user
    bool placing_ = false;   // the list itself sets the width
};

// The fixed height of a row, in pixels.
inline constexpr int TextBoxRowHeight = 13;

// Gives the list view its model (kept in form.TextBoxModel), its delegate,
// the 11-pixel font and rows of one fixed height.
void SetUpTextBox(TForm1& form, QListView* view);
