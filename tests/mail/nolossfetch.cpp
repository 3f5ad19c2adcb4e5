// One "Get email" run of the first account of a program folder, in a process of its own,
// for the test that kills downloads at random moments. The password comes on standard
// input. Prints "filed N" for each message filed; exits 0 when the run ended without an
// error box, 1 after one, 2 when the store cannot be opened.
#include "app/datamod.h"
#include "core/dataset.h"
#include "core/messages.h"
#include "core/store.h"
#include "mail/retrieval.h"

#include <cstdio>
#include <QApplication>
#include <QTextStream>
#include <QTimer>

using namespace vumo;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mail_nolossfetch PROGRAMFOLDER < password\n");
        return 2;
    }
    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString password = QTextStream(stdin).readLine();

    std::unique_ptr<TDataMod> dm;
    try {
        dm = std::make_unique<TDataMod>(folder);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 2;
    }
    int code = 0;
    msg::setHandler(
        [&code](QWidget*, msg::Kind kind, const QString&, const QString& text, msg::Buttons) {
            if (kind == msg::Kind::Error) {
                code = 1;
                std::fprintf(stderr, "%s\n", qPrintable(text));
            }
            return QMessageBox::No; // no OutBox run
        });

    MailRetrieval::Context ctx;
    ctx.connection = dm->database().connectionName();
    ctx.accounts = dm->MlAcctTbl;
    ctx.email = dm->EmailTbl;
    ctx.settings = dm->settings();
    ctx.store = dm->mailStore();
    ctx.shared = dm->MlmsMsg;
    MailRetrieval run(ctx);
    run.chooseAccount = [&dm] { return dm->MlAcctTbl->first(); };
    run.askPassword = [password]() -> std::optional<QString> { return password; };
    QObject::connect(&run, &MailRetrieval::messageFiled, [](qint64 num) {
        std::printf("filed %lld\n", static_cast<long long>(num));
        std::fflush(stdout);
    });
    QObject::connect(&run, &MailRetrieval::runEnded, &app, &QCoreApplication::quit);
    QTimer::singleShot(0, &run, [&run, &app] {
        run.start();
        if (!run.isRunning())
            app.quit();
    });
    app.exec();
    return code;
}
