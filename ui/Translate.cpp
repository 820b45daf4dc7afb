// The translation loop: choosing a row, accepting its new text, drawing rows.
#include "ui/Main.h"

#include <QPainter>
#include <QRect>

void TForm1::Save() {}

void TForm1::TextBoxClick() {}

void TForm1::OkBtnClick() {}

bool TForm1::Edit1KeyDown(int Key) {
    (void)Key;
    return false;
}

void TForm1::TextBoxDrawItem(QPainter* painter, int Index, const QRect& Rect) {
    (void)painter;
    (void)Index;
    (void)Rect;
}
