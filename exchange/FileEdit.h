#pragma once
// A one-line edit field with a browse button beside it, for a file name or a
// folder. The button opens the file dialog (or the folder chooser) and puts
// the chosen full path into the field; the user may also type.
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

class TFileEdit : public QWidget {
    Q_OBJECT
public:
    enum class Mode {
        OpenFile, // an existing file, chosen in the file-open dialog
        SaveFile, // a file to create, chosen in the file-save dialog
        Folder    // a folder, chosen in the folder chooser
    };

    explicit TFileEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    Mode mode() const { return mode_; }
    void setMode(Mode mode) { mode_ = mode; }

    // The filter as "description|patterns", pairs of them joined by "|".
    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    // The filter in the file dialog's form: "description (patterns)"; with
    // anyCase the patterns match in any letter case ("*.[tT][xX][tT]"), as
    // the browse dialog uses them.
    QString qtFilter() const { return QtFilter(filter_); }
    static QString QtFilter(const QString& filter, bool anyCase = false);

    QLineEdit* edit() const { return edit_; }
    QToolButton* button() const { return button_; }

    // Tests answer the browse dialog without a person: the seam receives the
    // field's text and returns the chosen path, or an empty text for Cancel.
    std::function<QString(const QString& start)> Answer;

public slots:
    // What the browse button does.
    void browse();

signals:
    void textChanged(const QString& text);

private:
    QString ask(const QString& start);

    QLineEdit* edit_;
    QToolButton* button_;
    Mode mode_ = Mode::OpenFile;
    QString filter_;
};
