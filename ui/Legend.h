#pragma once
// The legend box GroupBox1 and its two counts, Item1 and Item3.
#include <QString>

class QLabel;

// Puts text on a label of the legend so that it shows whole inside the box.
// The label takes the width its text needs: a centred label grows about its
// centre, a left-aligned one to the right, never narrower than it was
// designed and never past the box's inner edges. A text that the box's inner
// width cannot hold is shown in a smaller font.
void SetLegendText(QLabel* label, const QString& text);
