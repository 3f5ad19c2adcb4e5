// The Port Connections window: the computer's TCP connections and UDP sockets, one line each in a
// fixed-pitch view. Remote names come from reverse lookups that run while the window stays
// usable; the lines are written once every answer is in or the wait runs out.
#pragma once

#include "core/gradientform.h"
#include "utilities/vumonetstat.h"

#include <functional>
#include <QHash>
#include <QSet>

class QHeaderView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vumo
{

class TNetStatForm : public TGradientForm
{
    Q_OBJECT
public:
    // How long the lines wait for reverse lookups (milliseconds) before the missing names show
    // as unknown.
    static constexpr int DefaultLookupWait = 3000;

    // Finds the host name of an address (its text, e.g. "10.0.0.1" or "::1") and calls done
    // with it, or with an empty text when there is none; done may be called later or never.
    using Lookup = std::function<void(QObject* context, const QString& address,
                                      std::function<void(const QString& name)> done)>;

    // root: the folder holding proc/net ("/" for this computer).
    explicit TNetStatForm(QWidget* parent = nullptr, const QString& root = QStringLiteral("/"));
    ~TNetStatForm() override;

    QPushButton* BtnRefresh;
    QPushButton* BtnExit;
    QLabel* Label1;
    QHeaderView* HeaderControl1;
    QPlainTextEdit* Memo;

    Lookup lookup;
    int lookupWait = DefaultLookupWait;

    TPlexoIpConnectionList& list() { return m_list; }
    // True while the lines wait for remote names.
    bool resolving() const { return m_resolving; }

    // Reads the tables again and, once the names are known, rewrites the list.
    void BtnRefreshClick();

Q_SIGNALS:
    // The memo holds the lines of a refresh (or stays empty after a failed one).
    void listWritten();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void nameArrived(const QString& address, const QString& name);
    void writeLines();
    void sizeHeader();

    TPlexoIpConnectionList m_list;
    // Names found so far, by address text; an empty name means the lookup found none.
    QHash<QString, QString> m_names;
    // Addresses the lines being written still wait for.
    QSet<QString> m_pending;
    // Lookups asked and not answered yet, so an address is never asked twice at once.
    QSet<QString> m_inFlight;
    QTimer* m_wait;
    bool m_resolving = false;
    bool m_shown = false;
};

} // namespace vumo
