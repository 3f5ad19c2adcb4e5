// Writes a fresh store filled with generated contacts and mail records.
// Usage: bench_fill_store DATA_DIR CONTACTS MAILS
#include "core/store.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

// Builds a benchmark store in DATA_DIR and fills it with CONTACTS generated contacts and MAILS
// generated mail records, all inside one transaction through two reused prepared statements. A
// failed insert throws StoreError, which is printed with exit code 1, and a wrong argument count
// gives exit code 2.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATA_DIR CONTACTS MAILS\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // toInt gives 0 for text that is not a number, so no rows of that kind are inserted.
    const int contacts = QByteArray(argv[2]).toInt();
    const int mails = QByteArray(argv[3]).toInt();
    try {
        vumo::Store::createFresh(dir);
        QSqlDatabase db = vumo::Store::open(dir, "fill");
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT INTO contacts (RecordNumber, LastName, FirstName, CompanyName, "
                  "PhoneNumber, EMailAddress) VALUES (?, ?, ?, ?, ?, ?)");
        static const char* names[] = {"Adams", "Baker", "Clark", "Davis", "Evans", "Fischer",
                                      "Garcia", "Hughes", "Ito", "Jones", "Klein", "Lopez",
                                      "Miller", "Nagy", "Olsen", "Petit", "Quinn", "Rossi",
                                      "Smith", "Tanaka", "Ulrich", "Vogel", "Weber", "Young"};
        for (int i = 1; i <= contacts; ++i) {
            q.addBindValue(i);
            // Names cycle through the 24 entries with a suffix from 0 to 996, so i = 25 gives
            // "Baker25".
            q.addBindValue(QString("%1%2").arg(names[i % 24]).arg(i % 997));
            q.addBindValue(QString("First%1").arg(i % 311));
            q.addBindValue(QString("Company %1").arg(i % 1499));
            // The number is zero-padded to seven digits, so i = 42 gives "555-0000042".
            q.addBindValue(QString("555-%1").arg(i, 7, 10, QChar('0')));
            q.addBindValue(QString("person%1@example.org").arg(i));
            if (!q.exec())
                throw vumo::StoreError(q.lastError().text());
        }
        static const char* folders[] = {"InBox", "InBox", "InBox", "Sent", "Trash", "OutBox"};
        q.prepare("INSERT INTO email (RecordNum, MailCategory, SenderName, SenderAddress, "
                  "MailDate, MailTime, Subject) VALUES (?, ?, ?, ?, ?, ?, ?)");
        const QDate start(2020, 1, 1);
        for (int i = 1; i <= mails; ++i) {
            q.addBindValue(i);
            // InBox fills three of the six slots, so half of the mails land in it.
            q.addBindValue(folders[i % 6]);
            q.addBindValue(QString("Sender %1").arg(i % 503));
            q.addBindValue(QString("sender%1@example.org").arg(i % 503));
            // Dates repeat every 2000 days, counted from the start date.
            q.addBindValue(start.addDays(i % 2000).toString("yyyy-MM-dd"));
            // Hours and minutes come from i, so i = 75 gives "03:15:00".
            q.addBindValue(QString("%1:%2:00").arg(i % 24, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')));
            q.addBindValue(QString("Subject number %1").arg(i));
            if (!q.exec())
                throw vumo::StoreError(q.lastError().text());
        }
        q.exec(QString("UPDATE refdocs SET Memo1 = Memo1 WHERE 0"));
        db.commit();
        // The query and the handle are dropped before closing, so nothing still uses the
        // connection named "fill".
        q = QSqlQuery();
        db = QSqlDatabase();
        vumo::Store::close("fill");
    } catch (const vumo::StoreError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
