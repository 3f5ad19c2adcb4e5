// The modem dialer: dials a number on one of the serial ports COM1 to COM4 so the user can
// pick up the handset, then lets the modem hang up. The port is open only during one dial.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QSerialPort;
class QWidget;

namespace vumo
{

// The three messages of a dial in one of the eight languages, by the main window's language
// index (0 Dutch, 1 English, 2 French, 3 German, 4 Italian, 5 Norwegian, 6 Spanish,
// 7 Swedish); any other index gives English.
struct DialerMessages {
    QString openFailed;
    QString pickUp;
    QString dialFailed;
};
DialerMessages dialerMessages(int language, const QString& portName);

class Dialer : public QObject
{
    Q_OBJECT
public:
    static constexpr int PortCount = 4;
    // How long a write may take before it counts as failed (a modem that never takes the
    // bytes must not leave the port open).
    static constexpr int WriteTimeoutMs = 5000;

    // "COM1" to "COM4" for the port index 0 to 3.
    static QString portName(int port);
    // The device of a port: the environment variable VUMO_COM1 to VUMO_COM4 when set,
    // otherwise /dev/ttyS0 to /dev/ttyS3.
    static QString portDevice(int port);

    explicit Dialer(QObject* parent = nullptr);
    ~Dialer() override;

    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    // "ATDT" (tone) or "ATDP" (pulse).
    void setDialCommand(const QString& command) { m_command = command; }
    QString dialCommand() const { return m_command; }
    void setNumber(const QString& number) { m_number = number; }
    QString number() const { return m_number; }
    void setLanguage(int language) { m_language = language; }
    int language() const { return m_language; }

    // The bytes that dial: the dial command, the number, CR LF. Control characters in the
    // number are left out: they would end the command early and let the rest of the stored
    // text reach the modem as commands of its own.
    QByteArray dialBytes() const;
    static QByteArray hangUpBytes() { return QByteArrayLiteral("ATH\r\n"); }

    // Opens the port and starts writing the dial bytes; the pick-up box follows once the
    // modem has them, then the hang-up, then the port closes and finished() is emitted.
    // False (after the open-failed box, with nothing written) when the port cannot be
    // opened, and when a dial is still running.
    bool dial(QWidget* boxParent);
    bool isBusy() const { return m_serial != nullptr; }

Q_SIGNALS:
    void finished();

private:
    enum class Stage { Idle, Dialing, PickingUp, HangingUp, Failed };

    void writeStage(const QByteArray& bytes);
    void bytesWritten();
    void writeFailed();
    void askPickUp();
    void finish();
    DialerMessages messages() const;

    int m_port = 0;
    QString m_command = QStringLiteral("ATDT");
    QString m_number;
    int m_language = 1;
    QPointer<QWidget> m_boxParent;
    QSerialPort* m_serial = nullptr;
    Stage m_stage = Stage::Idle;
    QTimer m_timeout;
};

} // namespace vumo
