#include "ui/About.h"

#include "settings/Strings.h"
#include "ui_About.h"

#include <QFile>
#include <QSysInfo>
#include <sys/sysinfo.h>

namespace {

// MemAvailable of /proc/meminfo in kB: what can be had without swapping.
// Where the kernel doesn't tell, the free memory as sysinfo counts it.
qint64 AvailableMemoryKB() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        while (!meminfo.atEnd()) {
            const QByteArray line = meminfo.readLine();
            if (line.startsWith("MemAvailable:"))
                return line.mid(13).trimmed().split(' ').value(0).toLongLong();
        }
    }
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return -1;
    return static_cast<qint64>(info.freeram) * info.mem_unit / 1024;
}

// The box's texts of the language, English for any base but German's.
QString Text(int languageBase, int k) {
    return ravelto::LoadStr((languageBase == 100 ? 100 : 0) + k);
}

} // namespace

QStringList SystemInfoLines(int languageBase) {
    const auto S = [languageBase](int k) { return Text(languageBase, k) + QLatin1Char(' '); };
    const qint64 kb = AvailableMemoryKB();
    const QString memory = kb < 0 ? Text(languageBase, 7) : QStringLiteral("%1 MB").arg(kb / 1024);
    return {S(4) + memory, S(5) + QString::fromLatin1(qVersion()),
            S(6) + QSysInfo::prettyProductName()};
}

TAboutDlg::TAboutDlg(QWidget* parent, int languageBase) : QDialog(parent), ui(new Ui::TAboutDlg) {
    ui->setupUi(this);
    setWindowTitle(Text(languageBase, 3));
    ui->CaptionBar->setText(Text(languageBase, 3));
    ui->SystemInfo->setText(SystemInfoLines(languageBase).join(QLatin1Char('\n')));
    setFixedSize(sizeHint());
}

TAboutDlg::~TAboutDlg() {
    delete ui;
}
