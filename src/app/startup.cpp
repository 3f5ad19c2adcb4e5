/*
 * Runs the program. Command-line modes that need no window are handled first. After that it
 * ensures a single running copy and shows a splash while VumoSession creates the main window, data
 * module and setup dialog, then enters the event loop. VumoSession owns those three objects and
 * deletes them in reverse order of creation. A second start raises the existing main window.
 */
#include "app/startup.h"

#include "app/datamod.h"
#include "app/mnform.h"
#include "app/setupform.h"
#include "app/singleinstance.h"
#include "app/smallforms.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/store.h"

#include <cstdio>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>

namespace vumo
{

VumoSession::VumoSession(const QString& programFolder) : m_folder(programFolder) {}

VumoSession::~VumoSession()
{
    // setup has form as its Qt parent, so it is deleted first. Deleting a child removes it from
    // its parent, whereas deleting form first would leave this pointer dangling.
    delete setup;
    delete form;
    delete dm;
}

bool VumoSession::start()
{
    form = new TMnForm(m_folder);
    // If FormCreate() returns false, start-up ends before the data module is opened.
    if (!form->FormCreate())
        return false;
    // A StoreError while opening the data is shown over the main window and ends start-up; form is
    // still deleted later by the destructor.
    try {
        dm = new TDataMod(m_folder);
    } catch (const StoreError& e) {
        msg::standardError(form, e.text());
        return false;
    }
    SetupContext ctx;
    ctx.settings = dm->settings();
    ctx.programFolder = m_folder;
    ctx.backupTimer = dm->TimerBackup;
    ctx.checkMailTimer = dm->TimerCkMail;
    // These lambdas capture the pointers themselves and read the current values each time they are
    // called.
    ctx.accountCount = [d = dm] { return d->MlAcctTbl->recordCount(); };
    ctx.mainLanguageIndex = [f = form] { return f->ui.MnComboBoxLang->currentIndex(); };
    setup = new TSetupForm(ctx, form);
    // attach runs last, once both the data module and the setup dialog exist.
    form->attach(dm, setup);
    return true;
}

namespace
{

int createData(const QStringList& args)
{
    // The directory is the argument after --create-data when one follows; otherwise it is the Data
    // folder under the program path. For example, "--create-data /tmp/x" writes into /tmp/x.
    const int at = int(args.indexOf(QStringLiteral("--create-data")));
    const QString dir = at + 1 < args.size() ? args[at + 1] : programPath(QStringLiteral("Data"));
    try {
        Store::createFresh(dir);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "VumoOffice: %s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("Created an empty store in %s\n", qPrintable(QDir(dir).absolutePath()));
    return 0;
}

} // namespace

int runVumoOffice(int argc, char** argv)
{
    keepFreedMemory();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // This mode is handled before any GUI object exists, and a QCoreApplication is enough for it.
    if (args.contains(QStringLiteral("--create-data"))) {
        QCoreApplication app(argc, argv);
        return createData(args);
    }
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("Usage: VumoOffice [--create-data [DIR]]\n"
                    "  --create-data [DIR]  write an empty store into DIR (default: the "
                    "program folder's Data)\n");
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VumoOffice"));
    QApplication::setWindowIcon(programIcon());
    const QString folder = programFolder();

    SingleInstance instance(folder);
    // If claim() fails, another copy was asked to come forward or took the name first, so this
    // copy exits with 0.
    if (!instance.claim())
        return 0;

    auto* splash = new TSplashForm;
    // When a primary screen exists, the splash is centred on its available area.
    if (QScreen* scr = QGuiApplication::primaryScreen())
        splash->move(scr->availableGeometry().center() - splash->rect().center());
    splash->show();
    // Lets the splash paint before the slow session start.
    QCoreApplication::processEvents();

    VumoSession session(folder);
    const bool ok = session.start();
    // The splash is removed whether or not start-up succeeded.
    delete splash;
    if (!ok)
        return 1;
    // This is connected only after start() succeeded, so session.form exists.
    QObject::connect(&instance, &SingleInstance::raiseRequested, session.form,
                     &TMnForm::bringToFront);
    session.form->show();
    return QApplication::exec();
}

} // namespace vumo
