// Dialing the current contact through the main window's CbBtnPhone, against pseudo-terminals
// standing in for the serial ports: the bytes the modem gets, the boxes in the main window's
// language, and ports that are busy, absent or fail while writing.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "contacts/contactspage.h"
#include "contacts/dialer.h"
#include "core/messages.h"
#include "core/store.h"
#include "pages.h"

#include "ptyfixture.h"
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <QComboBox>

#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <unistd.h>

using namespace vumo;

namespace
{

using test::Pty;

// One message box as a test saw it: its kind, its text, and the modem bytes that had been read
// from the pty at the moment it appeared.
struct Box {
    msg::Kind kind;
    QString text;
    QByteArray lineAtBox; // what the modem had received when the box came up
};

// Answers every box with OK at once and notes what the line carried by then.
struct Boxes {
    // Every box shown while the handler is installed, in the order shown. Tests check its size to
    // prove that exactly one box came up.
    QList<Box> list;
    explicit Boxes(const Pty* pty)
    {
        // Replaces the real boxes so a click never blocks waiting for a user. The lambda captures
        // this, so the Boxes must outlive every box it can receive.
        msg::setHandler([this, pty](QWidget*, msg::Kind kind, const QString&, const QString& text,
                                    msg::Buttons) {
            // dialsThenHangsUp expects the dial command here and only the hang-up from its later
            // pty.read(). The test therefore relies on each read returning just the bytes not read
            // before.
            list.append({kind, text, pty->read()});
            return QMessageBox::Ok;
        });
    }
    // Clears the handler so that no later box calls into a destroyed list.
    ~Boxes() { msg::setHandler({}); }
};

// A path that no device has, used to make a port absent.
const QString kMissing = "/nonexistent/vumo-tty";

// One application session on a fresh store in its own temporary folder. It is owned by the test
// function and torn down with it.
struct Session {
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> s;
    // Returns false if the session fails to start or the contact can't be posted, and callers wrap
    // it in QVERIFY. With withContact false the contact table stays empty, which the "no contact"
    // row of refusedBeforeOpening uses.
    bool start(const QString& phone, bool withContact = true)
    {
        // The trailing slash is needed because the folder is joined directly with "Data" below.
        const QString folder = dir.path() + '/';
        Store::createFresh(folder + "Data");
        s = std::make_unique<VumoSession>(folder);
        if (!s->start())
            return false;
        if (withContact) {
            // One contact, record number 1, whose phone is the number the Dialer is expected to
            // send.
            Dataset* c = s->dm->CbContTbl;
            c->append();
            c->setField("RecordNumber", 1);
            c->setField("LastName", "Smith");
            c->setField("PhoneNumber", phone);
            if (!c->post())
                return false;
        }
        // Switches the main window to the Contacts page, where CbBtnPhone lives.
        showPage<ContactsPage>(s->form);
        return true;
    }
    void set(int language, const QString& portLine, const QString& typeLine)
    {
        s->form->ui.MnComboBoxLang->setCurrentIndex(language);
        s->dm->settings()->setLine(6, portLine);
        s->dm->settings()->setLine(7, typeLine);
    }
    // Found by object name. The tests use it for its finished signal and isBusy.
    Dialer* dialer() const { return s->form->findChild<Dialer*>("Dialer1"); }
    void clickPhone() const
    {
        auto* b = s->form->findChild<QToolButton*>("CbBtnPhone");
        // QVERIFY in this void helper returns only from the helper. The calling test then carries
        // on, and its later checks fail instead.
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

// port is 0-based: port 0 sets VUMO_COM1 and port 1 sets VUMO_COM2. The variable stays in the
// process environment across test functions, which is why init resets every port.
void routePort(int port, const QString& device)
{
    const QByteArray name = QByteArray("VUMO_COM") + QByteArray::number(port + 1);
    qputenv(name.constData(), device.toLocal8Bit());
}

} // namespace

class TstDialer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and before each of its data rows.
    void init()
    {
        // No test reaches a real serial port: every port is absent unless a test routes it.
        for (int p = 0; p < Dialer::PortCount; ++p)
            routePort(p, kMissing);
    }

    void dialsThenHangsUp_data();
    void dialsThenHangsUp();
    void busyOrAbsentPort_data();
    void busyOrAbsentPort();
    void writeFailure_data();
    void writeFailure();
    void refusedBeforeOpening_data();
    void refusedBeforeOpening();
};

// Each row holds the combo index, the port and dial-type settings lines, the stored number, the
// 0-based port the Dialer should open, the exact bytes it should send, and the pick-up text.
void TstDialer::dialsThenHangsUp_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("portLine");
    QTest::addColumn<QString>("typeLine");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("dialed");
    QTest::addColumn<QString>("pickUp");

    // Port line "1" with type "0" opens port 1 (COM2) and dials by tone with ATDT. The Dutch row's
    // type "1" gives ATDP.
    QTest::newRow("English, COM 2, Tone")
        << 1 << "1"
        << "0"
        << "555-0100" << 1 << QByteArray("ATDT555-0100\r\n")
        << "Pick up phone, wait until number finishes dialing, click OK";
    QTest::newRow("Dutch, COM 1, Pulse")
        << 0 << "0"
        << "1"
        << "020 123 4567" << 0 << QByteArray("ATDP020 123 4567\r\n") << "Pak de telefoon op";
    QTest::newRow("French, COM 3")
        << 2 << "2"
        << "0"
        << "0145" << 2 << QByteArray("ATDT0145\r\n") << "Prenez le telephone";
    QTest::newRow("German, COM 4, Pulse")
        << 3 << "3"
        << "1"
        << "089 12" << 3 << QByteArray("ATDP089 12\r\n")
        << "Nummer gewählt - Bitte nehmen Sie den Hörer ab und klicken dann auf OK";
    QTest::newRow("Italian") << 4 << "1"
                             << "0"
                             << "06" << 1 << QByteArray("ATDT06\r\n") << "Prendere telefono";
    QTest::newRow("Norwegian") << 5 << "1"
                               << "0"
                               << "22" << 1 << QByteArray("ATDT22\r\n")
                               << "Pick opp phone, vente inntil antall slutter dialing, dengang "
                                  "klikke OK";
    QTest::newRow("Spanish") << 6 << "1"
                             << "0"
                             << "91" << 1 << QByteArray("ATDT91\r\n") << "Escoger telefono";
    QTest::newRow("Swedish") << 7 << "1"
                             << "1"
                             << "08" << 1 << QByteArray("ATDP08\r\n")
                             << "Taga telefon, dröja sluta nummers, click OK";
    // Empty settings lines fall back to port 0 and tone dialing.
    QTest::newRow("empty lines: COM1, Tone")
        << 1 << ""
        << ""
        << "123" << 0 << QByteArray("ATDT123\r\n")
        << "Pick up phone, wait until number finishes dialing, click OK";
    // Index -1 leaves nothing selected in the combo, and the English text is expected.
    QTest::newRow("no language chosen: English")
        << -1 << "1"
        << "0"
        << "123" << 1 << QByteArray("ATDT123\r\n")
        << "Pick up phone, wait until number finishes dialing, click OK";
    // A line break stored in the number must not end the command and start another.
    QTest::newRow("control characters left out")
        << 1 << "1"
        << "0"
        << "555\r\nATZ" << 1 << QByteArray("ATDT555ATZ\r\n")
        << "Pick up phone, wait until number finishes dialing, click OK";
}

void TstDialer::dialsThenHangsUp()
{
    QFETCH(int, language);
    QFETCH(QString, portLine);
    QFETCH(QString, typeLine);
    QFETCH(QString, phone);
    QFETCH(int, port);
    QFETCH(QByteArray, dialed);
    QFETCH(QString, pickUp);

    Pty pty;
    // An empty slave name means no pseudo-terminal was made, so the row stops here.
    QVERIFY(!pty.slave.isEmpty());
    // Only the expected port leads to the pty. Every other port stays on the missing path, so a
    // wrong port gives an error box and the size check fails.
    routePort(port, pty.slave);
    Session t;
    QVERIFY(t.start(phone));
    t.set(language, portLine, typeLine);
    // Made after start, so only boxes caused by the click are recorded.
    Boxes boxes(&pty);
    // The spy must exist before the click. Otherwise a finished signal emitted during the click
    // would be missed.
    QSignalSpy done(t.dialer(), &Dialer::finished);
    t.clickPhone();
    // wait counts only signals arriving after it starts. The test therefore needs finished to come
    // after the click returns, within 5 seconds.
    QVERIFY(done.wait(5000));

    QCOMPARE(boxes.list.size(), 1);
    QCOMPARE(boxes.list[0].kind, msg::Kind::Information);
    QCOMPARE(boxes.list[0].text, pickUp);
    // The number is on the line before the user is asked to pick up; the hang-up after.
    QCOMPARE(boxes.list[0].lineAtBox, dialed);
    // Once the pick-up box is answered, the Dialer sends ATH and nothing more.
    QCOMPARE(pty.read(), QByteArray("ATH\r\n"));
    QVERIFY(!t.dialer()->isBusy());
    // The port is free again: another program can open it.
    QSerialPort again(pty.slave);
    QVERIFY(again.open(QIODevice::ReadWrite));
}

void TstDialer::busyOrAbsentPort_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("text");

    // Every row names COM2 because the test sets port line "1".
    QTest::newRow("Dutch") << 0 << true << "Kan  COM2 niet openen";
    QTest::newRow("English") << 1 << true << "Unable to open COM2";
    QTest::newRow("French") << 2 << true << "Incapable de ouvrir  COM2";
    QTest::newRow("German") << 3 << true
                            << "Fehler beim Ansprechen des  COM2 Ports. Bitte überprüfen Sie, ob "
                               "das Modem richtig angeschlossen ist und ob keine weitere "
                               "Kommunikationssoftware aktiv ist.";
    QTest::newRow("Italian") << 4 << true << "Incapace asprire  COM2";
    QTest::newRow("Norwegian") << 5 << true << "Ikke mulig til åpbne  COM2";
    QTest::newRow("Spanish") << 6 << true << "No poder abierta  COM2";
    QTest::newRow("Swedish") << 7 << true << "Oförmögen öppen  COM2";
    // With busy false nothing routes port 1, so init's missing path stays and the open fails with
    // the same text.
    QTest::newRow("absent device") << 1 << false << "Unable to open COM2";
}

void TstDialer::busyOrAbsentPort()
{
    QFETCH(int, language);
    QFETCH(bool, busy);
    QFETCH(QString, text);

    Pty pty;
    // Constructed in every row but opened only when busy, so that it holds the very device the
    // Dialer is pointed at.
    QSerialPort holder(pty.slave);
    if (busy) {
        routePort(1, pty.slave);
        QVERIFY(holder.open(QIODevice::ReadWrite));
    }
    Session t;
    QVERIFY(t.start("555-0100"));
    t.set(language, "1", "0");
    Boxes boxes(&pty);
    // No spy is used: the refusal shows its box during the click itself, as the size check right
    // after requires.
    t.clickPhone();
    QCOMPARE(boxes.list.size(), 1);
    QCOMPARE(boxes.list[0].kind, msg::Kind::Error);
    QCOMPARE(boxes.list[0].text, text);
    // Gives any stray write a moment to arrive before checking that the pty saw nothing.
    QTest::qWait(50);
    QCOMPARE(pty.read(), QByteArray());
    QVERIFY(!t.dialer()->isBusy());
}

void TstDialer::writeFailure_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << 1 << "Unable to dial number";
    QTest::newRow("German") << 3 << "Kann die angegebene Nummer nicht erreichen";
    QTest::newRow("Swedish") << 7 << "Oförmögen telefon detta nummer";
}

// The line goes away between the open and the write: the dial-failed box, no pick-up box,
// and the port is closed.
void TstDialer::writeFailure()
{
    QFETCH(int, language);
    QFETCH(QString, text);

    Pty pty;
    // Port 0 is routed here and chosen by the settings line "0" below.
    routePort(0, pty.slave);
    Session t;
    QVERIFY(t.start("555-0100"));
    t.set(language, "0", "0");
    Boxes boxes(&pty);
    QSignalSpy done(t.dialer(), &Dialer::finished);
    t.clickPhone();
    // The Dialer is still busy when the click returns. Closing the master now therefore lands
    // between the open and the write.
    QVERIFY(t.dialer()->isBusy());
    pty.closeMaster();
    QVERIFY(done.wait(5000));
    QCOMPARE(boxes.list.size(), 1);
    QCOMPARE(boxes.list[0].kind, msg::Kind::Error);
    QCOMPARE(boxes.list[0].text, text);
    QVERIFY(!t.dialer()->isBusy());
}

void TstDialer::refusedBeforeOpening_data()
{
    QTest::addColumn<bool>("withContact");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("portLine");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    // Kinds are carried as int because the column is int, and they are compared as int below.
    const int info = int(msg::Kind::Information);
    QTest::newRow("no number") << true << ""
                               << "0" << info << "No Phone number for this Contact";
    // Without a contact there is no number either, and the same information box is expected.
    QTest::newRow("no contact") << false << ""
                                << "0" << info << "No Phone number for this Contact";
    // A port line that is not a number is refused with an error box quoting it, before any port is
    // opened.
    QTest::newRow("port line not a number")
        << true << "555"
        << "COM 1" << int(msg::Kind::Error) << "'COM 1' is not a valid integer value";
}

void TstDialer::refusedBeforeOpening()
{
    QFETCH(bool, withContact);
    QFETCH(QString, phone);
    QFETCH(QString, portLine);
    QFETCH(int, kind);
    QFETCH(QString, text);

    Pty pty;
    // Routed so that a wrongful open or write would reach this pty and show up in the probe and
    // the read below.
    routePort(0, pty.slave);
    Session t;
    QVERIFY(t.start(phone, withContact));
    t.set(1, portLine, "0");
    Boxes boxes(&pty);
    t.clickPhone();
    QCOMPARE(boxes.list.size(), 1);
    QCOMPARE(int(boxes.list[0].kind), kind);
    QCOMPARE(boxes.list[0].text, text);
    QVERIFY(!t.dialer()->isBusy());
    // Nothing holds the port.
    QSerialPort probe(pty.slave);
    QVERIFY(probe.open(QIODevice::ReadWrite));
    // No bytes at all reached the line.
    QCOMPARE(pty.read(), QByteArray());
}

QTEST_MAIN(TstDialer)
#include "tst_dialer.moc"
