#pragma once
// The program's pictures for the screen they are shown on: every NAME.png
// of the resources has NAME@2x.png beside it, drawn at twice the size, which
// a screen of more pixels than one per unit gets (QPixmap's own loading
// takes only the named file). Icons made with QIcon find it themselves.
#include <QPixmap>
#include <QString>

// The picture at path (":/start.png") for a screen of ratio pixels per unit;
// ratio 0 is that of the screen with the most.
QPixmap ResourcePicture(const QString& path, qreal ratio = 0);
