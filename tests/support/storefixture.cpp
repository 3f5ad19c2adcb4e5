/*
 * Creates a fresh store in the fixture's temporary folder and opens it under a connection name
 * that is new for each fixture in the process; exec fails the running test on any statement error.
 */
#include "storefixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace vumo::test
{

StoreFixture::StoreFixture()
{
    static int n = 0;
    m_conn = QStringLiteral("fixture-%1").arg(++n);
    try {
        Store::createFresh(dataDir());
        m_db = Store::open(dataDir(), m_conn);
        m_valid = true;
    } catch (const StoreError& e) {
        qWarning("store fixture: %s", qPrintable(e.text()));
    }
}

StoreFixture::~StoreFixture()
{
    // The handle is released first so that nothing still holds the connection when it is closed.
    m_db = QSqlDatabase();
    Store::close(m_conn);
}

void StoreFixture::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant& v : params)
        q.addBindValue(v);
    if (!q.exec())
        QFAIL(qPrintable(q.lastError().text() + QLatin1String(" in ") + sql));
}

} // namespace vumo::test
