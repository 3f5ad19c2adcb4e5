// A private CUPS server on loopback for one test program: cupsd with its own configuration,
// spool and logs in a temporary folder, and print queues that write to /dev/null while the
// spool keeps every document the program sent (d00001-001, ...) for poppler to read back.
//
// libcups reads the server to talk to, the user's lpoptions and the LPDEST/PRINTER defaults
// once per thread, so start() points the whole test process at this server before any
// printing code runs: it sets CUPS_SERVER, CUPS_SERVERROOT and HOME (a folder of its own, so
// no lpoptions of the developer's count) and clears LPDEST and PRINTER; the destructor puts
// them back. Every fixture of one process listens on the same port, so a later fixture is
// the server libcups already knows. The developer's own printers are never seen or changed.
//
// One server serves both states a test needs: addDefaultQueue() gives the system a default
// printer, removeQueues() leaves it with none; Qt asks libcups afresh each time, so
// QPrinterInfo::defaultPrinter() follows at once.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CupsFixture
{
public:
    CupsFixture();
    ~CupsFixture();
    CupsFixture(const CupsFixture&) = delete;
    CupsFixture& operator=(const CupsFixture&) = delete;

    // True when cupsd and lpadmin are installed; otherwise false with what is missing.
    static bool available(QString* missing);

    // Starts cupsd (no queue yet) and points this process at it. False with the reason.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;
    QString error() const { return m_error; }
    QString server() const; // "127.0.0.1:PORT"

    // A raw queue (no filters: the spool holds exactly what was sent) made the default.
    bool addDefaultQueue(const QString& name = QStringLiteral("vumo-test"));
    // Deletes every queue this fixture added, with their jobs: no printer at all.
    bool removeQueues();

    // Jobs whose document reached the spool and are still on the server.
    int jobCount() const;
    // The spooled document of the newest job that is newer than any returned before; empty
    // when none arrives in time.
    QString waitForJobFile(int timeoutMs = 10000);

    QString log() const; // the error log's end, for failure messages

private:
    bool fail(const QString& error);
    bool lpadmin(const QStringList& args);
    bool waitUntilListening();
    QStringList jobFiles() const; // spooled documents, oldest first
    void restoreEnvironment();

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_error;
    QStringList m_queues;
    int m_lastJob = 0;
    bool m_envSet = false;
    struct SavedVariable {
        QByteArray name;
        bool set = false;
        QByteArray value;
    };
    QList<SavedVariable> m_savedEnv;
};
