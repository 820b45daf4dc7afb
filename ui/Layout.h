#pragma once
// The Translate page's band above the preview: where its controls stand for
// the band's size, the grip that sets the band's height, and the status
// bar's count of how far the translation has come.
#include <QWidget>
#include <cstddef>
#include <string>
#include <vector>

class TForm1;
namespace ravelto {
struct Document;
}

// The band's height at the start, and the rows of the list at that height.
inline constexpr int StartBandHeight = 182;

// The strip along the band's lower edge: dragged up or down, it makes the
// band (and with it the list) taller or shorter and the preview the other
// way, down to nothing.
class TBandGrip : public QWidget {
    Q_OBJECT
public:
    explicit TBandGrip(QWidget* band);

signals:
    // The band's new height as the drag asks for it.
    void Dragged(int height);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    int grabbed_ = 0; // the pointer's distance from the band's bottom
};

// Places the band's controls for its size: at the start size where they
// were designed, on a larger band the list and the fields wider and the
// list taller. The label above the edit field takes the lines its text
// needs (four at most, three on a band of the start height), and the find
// row stands below the list while the find field or a filter is shown.
void LayOutBand(TForm1& form);

// The counts the status bar shows: texts changed since the load (or, by
// reopened, known to the memory as a translation already) of all texts, and
// the words of those texts as loaded of the words of all texts as loaded.
struct Progress {
    std::size_t Changed = 0;
    std::size_t Texts = 0;
    std::size_t ChangedWords = 0;
    std::size_t Words = 0;
};
Progress CountProgress(const ravelto::Document& doc, const std::vector<std::string>& reopened = {});

// "412 of 1,647 texts changed · 3,102 of 19,565 words" in the language of
// base 0 or 100, the numbers with that language's thousands separators.
QString ProgressText(const Progress& p, int languageBase);
