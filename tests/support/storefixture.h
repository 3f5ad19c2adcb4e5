// A fresh store in a temporary folder, open for one test.
#pragma once

#include "core/store.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

namespace vumo::test
{

class StoreFixture
{
public:
    StoreFixture();
    ~StoreFixture();
    bool isValid() const { return m_valid; }
    QString programFolder() const { return m_dir.path() + QLatin1Char('/'); }
    QString dataDir() const { return programFolder() + QLatin1String("Data"); }
    QSqlDatabase db() const { return m_db; }
    // Runs statements outside the datasets (set-up of test rows).
    void exec(const QString& sql, const QVariantList& params = {});

private:
    QTemporaryDir m_dir;
    QString m_conn;
    QSqlDatabase m_db;
    bool m_valid = false;
};

} // namespace vumo::test
