// Dial-up: "Connect to Internet" on the main window against a scripted dialer (entries,
// the busy modem port, the entry choice, status and disconnected captions, hang-up), and
// the pppd backend's entry list and dial failures.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "core/store.h"
#include "mail/dialup.h"
#include "mail/selectrasform.h"
#include "messagerecorder.h"

#include "ptyfixture.h"
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pty.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <unistd.h>

using namespace vumo;

namespace
{

using test::Pty;

// Answers the entry choice when it opens: picks a row and presses a button.
void answerChoice(int row, const char* buttonName, QStringList* seen = nullptr,
                  QString* caption = nullptr)
{
    // The zero-delay timer fires only once an event loop runs, which here is the modal choice
    // opened by press(), so each caller queues this before pressing; if no TSelectRASForm is the
    // active modal widget when it fires, it does nothing and the dialog stays open.
    QTimer::singleShot(0, [=] {
        auto* form = qobject_cast<TSelectRASForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Records every offered entry in list order and then the row that was current before this
        // function changes it, so a test can check both what was offered and the preselected row.
        if (seen) {
            for (int i = 0; i < form->list()->count(); ++i)
                seen->append(form->list()->item(i)->text());
            seen->append(QString::number(form->list()->currentRow()));
        }
        if (caption)
            *caption = form->caption();
        form->list()->setCurrentRow(row);
        // The button is found by its object name, so a name the form does not have gives a null
        // pointer here.
        form->findChild<QPushButton*>(QLatin1String(buttonName))->click();
    });
}

} // namespace

class TstDialUp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void noEntriesNoDial();
    void busyPortRefusesDial();
    void dialShowsStatusAndHangsUp();
    void cancelledChoiceDialsNothing();
    void failedDialIsUnableToConnect_data();
    void failedDialIsUnableToConnect();
    void droppedLineCaptionAndNextPresses();
    void outsideConnectionCountsAsActive();
    void peerFilesAreEntries();
    void pppDialFailures_data();
    void pppDialFailures();

private:
    // Clicks the main window's connect button, so every case goes through the same handler a user
    // would trigger.
    void press() { m_session->form->ui.BtnNetConnect->click(); }
    QString caption() const { return m_session->form->caption(); }

    // The slave path of this pseudo-terminal is handed to the application as VUMO_COM1, so the
    // modem-port check opens a real device.
    Pty m_pty;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VumoSession> m_session;
    // A QPointer becomes null when its dialer is destroyed, so a pointer left over from the
    // previous case's session cannot be used by mistake; init() checks it again after each session
    // starts.
    QPointer<ScriptedDialUp> m_ras;
};

void TstDialUp::initTestCase()
{
    QVERIFY(!m_pty.slave.isEmpty());
    // The environment variable and the factory are set once, before any session exists; every
    // session that starts asks the factory for its dialer, and m_ras always holds the newest one.
    qputenv("VUMO_COM1", m_pty.slave.toLocal8Bit());
    DialUp::setFactory([this](QObject* parent) {
        auto* d = new ScriptedDialUp(parent);
        m_ras = d;
        return d;
    });
}

void TstDialUp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString folder = m_dir->path() + QLatin1Char('/');
    Store::createFresh(folder + QLatin1String("Data"));
    m_session = std::make_unique<VumoSession>(folder);
    QVERIFY(m_session->start());
    // Starting the session must have created the dialer through the factory installed above.
    QVERIFY(m_ras);
    m_session->dm->settings()->setLine(6, QStringLiteral("0"));
    // Row indices passed to answerChoice follow this order: row 0 is "provider" and row 1 is
    // "work".
    m_ras->entriesList = {QStringLiteral("provider"), QStringLiteral("work")};
    QVERIFY(m_session->form->ui.BtnNetConnect->isEnabled());
}

void TstDialUp::cleanup()
{
    // The session is destroyed before its temporary folder, so the folder is not removed while the
    // session still uses files inside it.
    m_session.reset();
    m_dir.reset();
}

void TstDialUp::noEntriesNoDial()
{
    m_ras->entriesList.clear();
    test::MessageRecorder boxes;
    press();
    QCOMPARE(boxes.texts(), QStringList{"No Dial Up connections are set up"});
    // Tag stays 0 after a refused press, so the next press tries to dial again rather than hang
    // up.
    QCOMPARE(m_ras->Tag, 0);
    QVERIFY(m_ras->dialled.isEmpty());
}

void TstDialUp::busyPortRefusesDial()
{
    // Keeping the slave side open makes the application's own open of the port fail, which it
    // reports as a busy modem.
    QSerialPort holder(m_pty.slave);
    QVERIFY(holder.open(QIODevice::ReadWrite));
    test::MessageRecorder boxes;
    press();
    QCOMPARE(boxes.texts(), QStringList{"Modem being used,\nor wrong COM port in Setup"});
    QCOMPARE(m_ras->Tag, 0);
    QVERIFY(m_ras->dialled.isEmpty());
    // Once the port is free again the choice opens and the entry is dialled.
    holder.close();
    answerChoice(0, "BtnOK");
    press();
    QCOMPARE(m_ras->dialled, QStringList{"provider"});
}

void TstDialUp::dialShowsStatusAndHangsUp()
{
    QStringList captions;
    // The caption is sampled on every status change, so both the wording and the order of the two
    // steps are checked.
    connect(m_ras, &DialUp::statusChanged, this, [&] { captions << caption(); });
    QStringList seen;
    QString choiceCaption;
    answerChoice(1, "BtnOK", &seen, &choiceCaption);
    test::MessageRecorder boxes;
    press();
    // The trailing "0" shows that row 0 was current when the dialog opened, even though row 1 is
    // then chosen.
    QCOMPARE(seen, (QStringList{"provider", "work", "0"}));
    QCOMPARE(choiceCaption, QStringLiteral("  Select Dial Up connection"));
    QCOMPARE(m_ras->dialled, QStringList{"work"});
    QCOMPARE(m_ras->service(), QStringLiteral("work"));
    QCOMPARE(m_ras->Tag, 1);
    QCOMPARE(captions, (QStringList{TMnForm::mainCaption() + " -         Initializing... - work",
                                    TMnForm::mainCaption() + " -         Dialing... - work"}));
    QVERIFY(boxes.boxes().isEmpty());
    QVERIFY(m_ras->internetActive());

    // No answer is queued: with Tag at 1 the press hangs up without opening the choice.
    press();
    QCOMPARE(m_ras->hangUps, 1);
    QCOMPARE(m_ras->Tag, 0);
    QCOMPARE(caption(), TMnForm::mainCaption());
    QVERIFY(!m_ras->internetActive());
}

void TstDialUp::cancelledChoiceDialsNothing()
{
    answerChoice(0, "BtnCancel");
    press();
    QCOMPARE(m_ras->Tag, 0);
    QVERIFY(m_ras->dialled.isEmpty());
}

void TstDialUp::failedDialIsUnableToConnect_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("busy line") << "The line is busy";
    QTest::newRow("time-out") << "The call was not answered in time";
}

void TstDialUp::failedDialIsUnableToConnect()
{
    QFETCH(QString, reason);
    m_ras->failWith = reason;
    test::MessageRecorder boxes;
    answerChoice(0, "BtnOK");
    press();
    QCOMPARE(boxes.texts(), QStringList{"Unable to Connect"});
    QCOMPARE(m_ras->Tag, 0);
    QCOMPARE(caption(), TMnForm::mainCaption());
    // The next press dials again rather than hanging up.
    m_ras->failWith.clear();
    answerChoice(0, "BtnOK");
    press();
    // dialled records every attempt, the failed one included, so the count reaches 2 after one
    // failure and one success.
    QCOMPARE(m_ras->dialled.size(), 2);
    QCOMPARE(m_ras->Tag, 1);
}

void TstDialUp::droppedLineCaptionAndNextPresses()
{
    answerChoice(0, "BtnOK");
    press();
    QCOMPARE(m_ras->Tag, 1);
    m_ras->dropLine();
    QCOMPARE(caption(), TMnForm::mainCaption() + " -         provider  Disconnected");
    // The "Disconnected" caption reverts by itself; QTRY polls for up to 2000 ms until it does.
    QTRY_COMPARE_WITH_TIMEOUT(caption(), TMnForm::mainCaption(), 2000);
    // The flag still says connected: the press only returns it to 0 ...
    QCOMPARE(m_ras->Tag, 1);
    press();
    QCOMPARE(m_ras->Tag, 0);
    QCOMPARE(m_ras->dialled.size(), 1);
    // ... and the next press dials again.
    answerChoice(0, "BtnOK");
    press();
    QCOMPARE(m_ras->dialled.size(), 2);
}

void TstDialUp::outsideConnectionCountsAsActive()
{
    // An active link the application did not dial still counts as connected, yet the press opens
    // the choice because Tag is still 0.
    m_ras->active = {QStringLiteral("ppp7")};
    QVERIFY(m_ras->internetActive());
    QStringList seen;
    answerChoice(0, "BtnCancel", &seen);
    press();
    QVERIFY(!seen.isEmpty());
}

void TstDialUp::peerFilesAreEntries()
{
    QTemporaryDir peers;
    // Only "provider" and "work" count as entries; the hidden file, the "~" backup, the ".bak"
    // file and the subfolder are skipped, and the result is sorted.
    for (const char* name : {"work", "provider", ".hidden", "provider~", "old.bak"}) {
        QFile f(peers.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(peers.path()).mkdir("sub"));
    PppDialUp ppp;
    ppp.setPeersFolder(peers.path());
    QCOMPARE(ppp.entries(), (QStringList{"provider", "work"}));
    QVERIFY(ppp.setService("work"));
    // A rejected name leaves the service chosen earlier in place, as the next check shows.
    QVERIFY(!ppp.setService("sub"));
    QVERIFY(!ppp.setService("nowhere"));
    QCOMPARE(ppp.service(), QStringLiteral("work"));
    PppDialUp none;
    // A peers folder that does not exist gives no entries rather than an error.
    none.setPeersFolder(peers.filePath("missing"));
    QVERIFY(none.entries().isEmpty());
}

void TstDialUp::pppDialFailures_data()
{
    QTest::addColumn<QString>("pon");
    // One program runs and exits non-zero and the other cannot be started; both must end in a
    // single failed signal.
    QTest::newRow("pon fails") << "/bin/false";
    QTest::newRow("no pon program") << "/nonexistent/pon";
}

void TstDialUp::pppDialFailures()
{
    QFETCH(QString, pon);
    QTemporaryDir peers;
    QFile f(peers.filePath("work"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    PppDialUp ppp;
    ppp.setPeersFolder(peers.path());
    ppp.setPrograms(pon, QStringLiteral("/bin/true"));
    QVERIFY(ppp.setService("work"));
    // The spies are attached before dial() so no signal emitted during the call itself is missed.
    QSignalSpy status(&ppp, &DialUp::statusChanged);
    QSignalSpy failed(&ppp, &DialUp::failed);
    QSignalSpy connected(&ppp, &DialUp::connected);
    ppp.dial();
    // The failure arrives asynchronously, after "Initializing..." has already been reported, and
    // connected is never emitted.
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(connected.size(), 0);
    QCOMPARE(status.first().first().toString(), QStringLiteral("Initializing..."));
}

QTEST_MAIN(TstDialUp)
#include "tst_dialup.moc"
