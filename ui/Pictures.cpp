#include "ui/Pictures.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>

QPixmap ResourcePicture(const QString& path, qreal ratio) {
    if (ratio <= 0)
        ratio = qApp->devicePixelRatio();
    if (ratio <= 1)
        return QPixmap(path);
    // The icon chooses the version that fits the ratio best and scales it
    // where the ratio lies between.
    const QSize size = QImageReader(path).size();
    const QPixmap picture = QIcon(path).pixmap(size, ratio);
    return picture.isNull() ? QPixmap(path) : picture;
}
