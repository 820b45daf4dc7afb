#include "ui/Legend.h"

#include <QFontInfo>
#include <QLabel>
#include <QVariant>
#include <algorithm>

namespace {

// The smallest font a count is ever shown in, in pixels.
constexpr int SmallestPixels = 7;

// The place the label was designed with, noted before it first moves.
QRect DesignedGeometry(QLabel* label) {
    static const char* const key = "designedGeometry";
    const QVariant kept = label->property(key);
    if (kept.isValid())
        return kept.toRect();
    label->setProperty(key, label->geometry());
    return label->geometry();
}

} // namespace

void SetLegendText(QLabel* label, const QString& text) {
    const QRect designed = DesignedGeometry(label);
    QWidget* box = label->parentWidget();
    const QRect inner = box->contentsRect();
    label->setText(text);

    // The box's own font, or the largest smaller one that lets the text fit.
    label->ensurePolished();
    label->setFont(QFont());
    int needed = label->sizeHint().width();
    QFont font = box->font();
    for (int pixels = QFontInfo(font).pixelSize() - 1;
         needed > inner.width() && pixels >= SmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        label->setFont(font);
        needed = label->sizeHint().width();
    }

    const int width = std::min(std::max(designed.width(), needed), inner.width());
    int left = designed.left();
    if (label->alignment() & Qt::AlignHCenter)
        left = designed.left() + (designed.width() - width) / 2;
    left = std::clamp(left, inner.left(), inner.right() + 1 - width);
    label->setGeometry(left, designed.top(), width, designed.height());
}
