#include "contacts/dialer.h"

#include "core/messages.h"

#include <QSerialPort>

namespace vumo
{

DialerMessages dialerMessages(int language, const QString& port)
{
    switch (language) {
    case 0:
        return {QStringLiteral("Kan  ") + port + QStringLiteral(" niet openen"),
                QStringLiteral("Pak de telefoon op"), QStringLiteral("Kan dit nummer niet kiezen")};
    case 2:
        return {QStringLiteral("Incapable de ouvrir  ") + port,
                QStringLiteral("Prenez le telephone"),
                QStringLiteral("Incapable de telephoner ce nombre")};
    case 3:
        return {QStringLiteral("Fehler beim Ansprechen des  ") + port +
                    QStringLiteral(" Ports. Bitte überprüfen Sie, ob das Modem richtig "
                                   "angeschlossen ist und ob keine weitere "
                                   "Kommunikationssoftware aktiv ist."),
                QStringLiteral("Nummer gewählt - Bitte nehmen Sie den Hörer ab und klicken dann "
                               "auf OK"),
                QStringLiteral("Kann die angegebene Nummer nicht erreichen")};
    case 4:
        return {QStringLiteral("Incapace asprire  ") + port, QStringLiteral("Prendere telefono"),
                QStringLiteral("Incapace telefonata numero")};
    case 5:
        return {QStringLiteral("Ikke mulig til åpbne  ") + port,
                QStringLiteral("Pick opp phone, vente inntil antall slutter dialing, dengang "
                               "klikke OK"),
                QStringLiteral("Ikke mulig til tallskive antall")};
    case 6:
        return {QStringLiteral("No poder abierta  ") + port, QStringLiteral("Escoger telefono"),
                QStringLiteral("No poder telefonear numero")};
    case 7:
        return {QStringLiteral("Oförmögen öppen  ") + port,
                QStringLiteral("Taga telefon, dröja sluta nummers, click OK"),
                QStringLiteral("Oförmögen telefon detta nummer")};
    default:
        return {QStringLiteral("Unable to open ") + port,
                QStringLiteral("Pick up phone, wait until number finishes dialing, click OK"),
                QStringLiteral("Unable to dial number")};
    }
}

QString Dialer::portName(int port)
{
    return QStringLiteral("COM%1").arg(port + 1);
}

QString Dialer::portDevice(int port)
{
    const QByteArray var = QByteArrayLiteral("VUMO_COM") + QByteArray::number(port + 1);
    const QString named = qEnvironmentVariable(var.constData());
    return named.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(port) : named;
}

Dialer::Dialer(QObject* parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &Dialer::writeFailed);
}

Dialer::~Dialer()
{
    if (m_serial)
        m_serial->disconnect(this);
}

DialerMessages Dialer::messages() const
{
    return dialerMessages(m_language, portName(m_port));
}

QByteArray Dialer::dialBytes() const
{
    QString number;
    for (const QChar c : m_number)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            number += c;
    return (m_command + number).toLatin1() + QByteArrayLiteral("\r\n");
}

bool Dialer::dial(QWidget* boxParent)
{
    if (m_serial)
        return false;
    m_boxParent = boxParent;
    auto* serial = new QSerialPort(this);
    serial->setPortName(portDevice(m_port));
    // The modem takes its rate from the "AT" it receives; no flow control, so a modem that
    // holds a handshake line cannot stall the write (the time-out ends the dial instead).
    serial->setBaudRate(QSerialPort::Baud9600);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    // QSerialPort's open is exclusive (a lock file and TIOCEXCL): a port that the fax engine
    // or another program holds fails here like an absent one.
    if (!serial->open(QIODevice::WriteOnly)) {
        delete serial;
        msg::show(boxParent, msg::Kind::Error, messages().openFailed);
        return false;
    }
    m_serial = serial;
    connect(serial, &QSerialPort::bytesWritten, this, &Dialer::bytesWritten);
    connect(serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError)
            writeFailed();
    });
    m_stage = Stage::Dialing;
    writeStage(dialBytes());
    return true;
}

void Dialer::writeStage(const QByteArray& bytes)
{
    m_timeout.start(WriteTimeoutMs);
    if (m_serial->write(bytes) != bytes.size())
        writeFailed();
}

void Dialer::bytesWritten()
{
    if (!m_serial || m_serial->bytesToWrite() > 0)
        return;
    m_timeout.stop();
    if (m_stage == Stage::Dialing) {
        m_stage = Stage::PickingUp;
        // Out of the port's own signal: the box runs an event loop of its own.
        QMetaObject::invokeMethod(this, &Dialer::askPickUp, Qt::QueuedConnection);
    } else if (m_stage == Stage::HangingUp) {
        finish();
    }
}

void Dialer::askPickUp()
{
    msg::show(m_boxParent, msg::Kind::Information, messages().pickUp);
    if (!m_serial || m_stage != Stage::PickingUp)
        return;
    m_stage = Stage::HangingUp;
    writeStage(hangUpBytes());
}

void Dialer::writeFailed()
{
    const Stage stage = m_stage;
    if (stage != Stage::Dialing && stage != Stage::HangingUp)
        return; // nothing is being written (or the failure is already being handled)
    m_timeout.stop();
    m_stage = Stage::Failed;
    // Out of the port's own signal, which must not see the port deleted under it.
    QMetaObject::invokeMethod(
        this,
        [this, stage] {
            // A failed hang-up has no message of its own: the pick-up box was the last word.
            if (stage == Stage::Dialing)
                msg::show(m_boxParent, msg::Kind::Error, messages().dialFailed);
            finish();
        },
        Qt::QueuedConnection);
}

void Dialer::finish()
{
    m_timeout.stop();
    m_stage = Stage::Idle;
    if (m_serial) {
        m_serial->disconnect(this);
        m_serial->close();
        m_serial->deleteLater();
        m_serial = nullptr;
    }
    Q_EMIT finished();
}

} // namespace vumo
