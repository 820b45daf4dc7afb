// Draws the program's pictures into resources/ and the program icon, at the
// sizes of the desktop's icon theme, into data/icons/. From the project folder:
//   g++ -std=c++20 -fPIC scripts/make-pictures.cpp -o /tmp/make-pictures
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make-pictures resources data/icons
// Each picture is drawn twice: NAME.png at its size, and NAME@2x.png at
// twice its size for screens of twice the pixels (the program's pictures
// come from resources/, where Qt takes the @2x file on such a screen).
// The PNGs are committed; this only needs running again to change a picture.
// data/icons/scalable/ holds the same icon drawn as SVG by hand: change both.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <array>
#include <cstdio>

namespace {

QString Folder;
// The scale the pictures are drawn at now: 1, then 2.
int Scale = 1;

void Write(const QImage& image, const char* name) {
    QString file = QLatin1String(name);
    if (Scale != 1)
        file.insert(file.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(Scale));
    const QString path = Folder + QLatin1Char('/') + file;
    if (!image.save(path, "PNG"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// An image of w by h at the scale drawn at; a painter on it draws in the
// unscaled sizes once Scaled.
QImage Blank(int w, int h, QColor fill = Qt::transparent) {
    QImage image(w * Scale, h * Scale, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

void Scaled(QPainter& p) {
    p.scale(Scale, Scale);
}

// A sheet of paper with a folded corner and grey lines of "text".
void DrawPage(QPainter& p, QRectF r, QColor paper, QColor ink, int lines) {
    const qreal fold = r.width() * 0.22;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(paper);
    p.drawPath(sheet);
    p.setBrush(paper.darker(115));
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.drawPath(corner);
    const qreal step = (r.height() - fold) / (lines + 1);
    p.setPen(QPen(ink, qMax<qreal>(1.0, step / 3.0), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < lines; ++i) {
        const qreal y = r.top() + fold + step * (i + 0.6);
        const qreal end = (i % 3 == 2) ? r.left() + r.width() * 0.55 : r.right() - r.width() * 0.14;
        p.drawLine(QPointF(r.left() + r.width() * 0.14, y), QPointF(end, y));
    }
}

// A curved arrow from one page to the other.
void DrawArrow(QPainter& p, QPointF from, QPointF to, QColor colour, qreal width) {
    QPainterPath path(from);
    const QPointF mid((from.x() + to.x()) / 2, qMin(from.y(), to.y()) - width * 5);
    path.quadTo(mid, to);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    const QPointF d = to - path.pointAtPercent(0.9);
    const qreal len = std::hypot(d.x(), d.y());
    const QPointF u = d / len, n(-u.y(), u.x());
    const qreal head = width * 2.6;
    QPolygonF tip{to + u * head * 0.6, to - u * head + n * head * 0.8,
                  to - u * head - n * head * 0.8};
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(tip);
}

void StartPicture() {
    QImage image = Blank(243, 196, Qt::black);
    QPainter p(&image);
    Scaled(p);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(121, 120), 130);
    glow.setColorAt(0, QColor(20, 60, 120));
    glow.setColorAt(1, Qt::black);
    p.fillRect(QRect(0, 0, 243, 196), glow);
    DrawPage(p, QRectF(34, 62, 74, 100), QColor(250, 250, 240), QColor(120, 120, 120), 7);
    DrawPage(p, QRectF(136, 52, 74, 100), QColor(255, 255, 225), QColor(30, 90, 160), 7);
    DrawArrow(p, QPointF(86, 54), QPointF(150, 42), QColor(120, 200, 90), 4);
    DrawArrow(p, QPointF(160, 170), QPointF(90, 176), QColor(240, 180, 60), 4);
    Write(image, "start.png");
}

void WizardPicture() {
    QImage image = Blank(133, 200);
    QPainter p(&image);
    Scaled(p);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(10, 40, 110));
    sky.setColorAt(1, QColor(60, 130, 200));
    p.fillRect(QRect(0, 0, 133, 200), sky);
    DrawPage(p, QRectF(14, 70, 56, 78), QColor(250, 250, 240), QColor(120, 120, 120), 6);
    DrawPage(p, QRectF(62, 100, 56, 78), QColor(255, 255, 225), QColor(30, 90, 160), 6);
    DrawArrow(p, QPointF(50, 64), QPointF(98, 88), QColor(255, 220, 90), 3.5);
    Write(image, "wizard.png");
}

void CheckMark(QColor colour, const char* name) {
    QImage image = Blank(20, 20);
    QPainter p(&image);
    Scaled(p);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(2.5, 10.5);
    tick.lineTo(8, 16);
    tick.lineTo(17.5, 3.5);
    p.setPen(QPen(colour.darker(160), 4.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    Write(image, name);
}

void HelpBook() {
    QImage image = Blank(16, 16);
    QPainter p(&image);
    Scaled(p);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 30, 90), 1));
    p.setBrush(QColor(40, 80, 180));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 235));
    p.drawRect(QRectF(4, 12.5, 9.5, 1.5)); // the pages' edge
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 230, 60));
    p.drawText(QRectF(2.5, 0.5, 11, 12), Qt::AlignCenter, QStringLiteral("?"));
    Write(image, "help.png");
}

// Drawn on a grid of 64 by 64, scaled to size (the scale drawn at aside).
QImage ProgramIcon(int size) {
    QImage image = Blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size * Scale / 64.0, size * Scale / 64.0);
    QLinearGradient ground(0, 0, 0, 64);
    ground.setColorAt(0, QColor(30, 80, 170));
    ground.setColorAt(1, QColor(10, 30, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(1, 1, 62, 62), 10, 10);
    DrawPage(p, QRectF(8, 16, 26, 36), QColor(250, 250, 240), QColor(120, 120, 120), 4);
    DrawPage(p, QRectF(30, 12, 26, 36), QColor(255, 255, 225), QColor(30, 90, 160), 4);
    DrawArrow(p, QPointF(22, 13), QPointF(36, 8), QColor(120, 220, 90), 2.5);
    DrawArrow(p, QPointF(44, 54), QPointF(24, 56), QColor(250, 190, 60), 2.5);
    return image;
}

// 12 by 12: a capital on pale yellow inside a black frame one pixel wide.
// The capitals are drawn pixel by pixel so that they stay crisp; at twice
// the size the frame is two pixels wide and the capital is the bold
// letter of the font, which has the pixels for its curves there.
void ItemIcon(const std::array<const char*, 7>& glyph, QChar letter, QColor colour,
              const char* name) {
    if (Scale != 1) {
        QImage image = Blank(12, 12, QColor(255, 255, 225));
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const int s = image.width();
        for (const QRect& edge : {QRect(0, 0, s, Scale), QRect(0, s - Scale, s, Scale),
                                  QRect(0, 0, Scale, s), QRect(s - Scale, 0, Scale, s)})
            p.drawRect(edge);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(9 * Scale);
        font.setBold(true);
        font.setHintingPreference(QFont::PreferFullHinting);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRect(Scale, Scale, s - 2 * Scale, s - 2 * Scale), Qt::AlignCenter, letter);
        p.end();
        Write(image, name);
        return;
    }
    QImage image = Blank(12, 12, QColor(255, 255, 225));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 11, 11);
    p.end();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 6; ++x)
            if (glyph[y][x] == '#')
                image.setPixelColor(3 + x, 2 + y, colour);
    Write(image, name);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
    for (Scale = 1; Scale <= 2; ++Scale) {
        StartPicture();
        WizardPicture();
        CheckMark(QColor(20, 160, 40), "ok.png");
        CheckMark(QColor(150, 150, 150), "ok-disabled.png");
        HelpBook();
        Write(ProgramIcon(64), "ravelto.png");
        if (argc > 2 && Scale == 1) {
            const QString icons = QString::fromLocal8Bit(argv[2]);
            for (int size : {48, 64, 128, 256}) {
                const QString dir = QStringLiteral("%1/%2x%2").arg(icons).arg(size);
                QDir().mkpath(dir);
                const QString path = dir + QStringLiteral("/org.example.Ravelto.png");
                if (!ProgramIcon(size).save(path, "PNG"))
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            }
        }
        ItemIcon({"######", "######", "..##..", "..##..", "..##..", "..##..", "..##.."},
                 QLatin1Char('T'), Qt::black, "item-text.png");
        ItemIcon({".####.", "##..##", "##....", "##.###", "##..##", "##..##", ".####."},
                 QLatin1Char('G'), QColor(0, 0, 255), "item-image.png");
        ItemIcon({".####.", "##..##", "##....", "##....", "##....", "##..##", ".####."},
                 QLatin1Char('C'), QColor(0, 128, 0), "item-content.png");
        ItemIcon({"..##..", ".####.", "##..##", "##..##", "######", "##..##", "##..##"},
                 QLatin1Char('A'), QColor(128, 0, 0), "item-attribute.png");
    }
    return 0;
}
