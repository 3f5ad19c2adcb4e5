// Secure delete benchmark driver.
//   bench_wipe gen FILE MEGABYTES   a file of that many megabytes of random bytes, on the disk
//   bench_wipe wipe FILE PASSES     WipeFile: overwrite in place PASSES times, then delete
//   bench_wipe dialog FILE PASSES   the same through the Secure File Delete window, with its
//                                   progress of every 1024 bytes (offscreen platform)
#include "core/messages.h"
#include "core/wipefile.h"
#include "utilities/secdelform.h"

#include <cstdio>
#include <fcntl.h>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <unistd.h>
#include <vector>

using namespace vumo;

namespace
{

int generate(const QString& path, long long megabytes)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1;
    std::vector<unsigned char> block(1 << 20);
    WipeFiller random(0x5eed);
    for (long long i = 0; i < megabytes; ++i) {
        random.fill(block.data(), block.size());
        if (::write(fd, block.data(), block.size()) != ssize_t(block.size()))
            return 1;
    }
    // On the disk before the timing starts, as a file to be deleted would be.
    ::fsync(fd);
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_wipe gen FILE MB | wipe FILE PASSES | dialog FILE "
                             "PASSES\n");
        return 2;
    }
    const QByteArray mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    const long long n = std::atoll(argv[3]);
    if (mode == "gen")
        return generate(path, n);
    if (mode == "wipe") {
        QString error;
        if (!WipeFile(path, int(n), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (mode == "dialog") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        bool deleted = false;
        msg::setHandler(
            [&](QWidget*, msg::Kind, const QString&, const QString& text, msg::Buttons) {
                deleted = text.endsWith(QStringLiteral("has been Securely Deleted !"));
                return QMessageBox::Ok;
            });
        TSecDelForm form;
        form.show();
        form.SpinEdit->setValue(int(n));
        form.openDialog = [&](QWidget*, const QString&) { return path; };
        form.BtnChooseFile->click();
        return deleted ? 0 : 1;
    }
    return 2;
}
