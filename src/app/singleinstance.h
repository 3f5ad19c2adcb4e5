// One running copy per user, display and program folder. A second start asks the first
// copy to bring its window forward and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vumo
{

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);

    // The name of the local socket for this user, display and program folder.
    static QString serverName(const QString& programFolder);

    // True when this is the only copy (it now listens); false when another copy answered
    // and was asked to come forward.
    bool claim();

Q_SIGNALS:
    // Another copy was started and asks this one to come forward.
    void raiseRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace vumo
