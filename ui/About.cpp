#include "ui/About.h"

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

} // namespace

QStringList SystemInfoLines() {
    const qint64 kb = AvailableMemoryKB();
    const QString memory =
        kb < 0 ? QStringLiteral("unknown") : QStringLiteral("%1 MB").arg(kb / 1024);
    return {QStringLiteral("Available memory: ") + memory,
            QStringLiteral("Qt version: ") + QString::fromLatin1(qVersion()),
            QStringLiteral("Operating system: ") + QSysInfo::prettyProductName()};
}

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent), ui(new Ui::TAboutDlg) {
    ui->setupUi(this);
    ui->SystemInfo->setText(SystemInfoLines().join(QLatin1Char('\n')));
    setFixedSize(sizeHint());
}

TAboutDlg::~TAboutDlg() {
    delete ui;
}
