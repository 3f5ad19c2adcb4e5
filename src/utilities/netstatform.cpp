#include "utilities/netstatform.h"

#include "core/messages.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// Width of each heading in characters of the list's lines: the protocol and its space, the
// local address and its colon, the local port and its space, the remote address and its colon,
// the remote port and its two spaces, the state and its space; the remote name takes the rest.
constexpr int kColumnChars[] = {6, 16, 6, 16, 5, 12};

void defaultLookup(QObject* context, const QString& address,
                   std::function<void(const QString&)> done)
{
    const QHostAddress asked(address);
    QHostInfo::lookupHost(address, context, [asked, done](const QHostInfo& info) {
        // A reverse lookup that finds no name gives the address back.
        QString name = info.error() == QHostInfo::NoError ? info.hostName() : QString();
        if (QHostAddress(name) == asked)
            name.clear();
        done(name);
    });
}

// The address as a lookup takes it: IPv6 without its brackets.
QString lookupText(const IpAddr& a)
{
    QString t = a.text();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    return t;
}

} // namespace

TNetStatForm::TNetStatForm(QWidget* parent, const QString& root)
    : TGradientForm(parent), m_list(root)
{
    setObjectName(QStringLiteral("TNetStatForm"));
    setCaption(QStringLiteral("  Port Connections"));
    setModal(true);
    setSizeGripEnabled(true);
    lookup = defaultLookup;
    QWidget* c = clientArea();

    BtnRefresh = new QPushButton(QStringLiteral("Refresh"), c);
    BtnRefresh->setObjectName(QStringLiteral("BtnRefresh"));
    BtnExit = new QPushButton(QStringLiteral("Exit"), c);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    Label1 = new QLabel(c);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAutoFillBackground(true);
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::Window, QColor(0xfe, 0xfe, 0xda));
    lp.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(lp);

    QFont mono(QStringLiteral("Courier New"), 8);
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);

    Memo = new QPlainTextEdit(c);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setFont(mono);

    auto* headings = new QStandardItemModel(0, 7, this);
    headings->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Local IP"), QStringLiteral("Port"), QStringLiteral("Remote IP"),
         QStringLiteral("Port"), QStringLiteral("State"), QStringLiteral("Remote Name")});
    HeaderControl1 = new QHeaderView(Qt::Horizontal, c);
    HeaderControl1->setObjectName(QStringLiteral("HeaderControl1"));
    HeaderControl1->setModel(headings);
    HeaderControl1->setSectionsClickable(false);
    HeaderControl1->setSectionsMovable(false);
    HeaderControl1->setStretchLastSection(true);
    HeaderControl1->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // One row of headings; the memo below takes the height.
    HeaderControl1->setFixedHeight(HeaderControl1->fontMetrics().height() + 8);
    sizeHeader();

    auto* tools = new QHBoxLayout;
    tools->addWidget(BtnRefresh);
    tools->addWidget(BtnExit);
    tools->addWidget(Label1, 1);
    auto* lay = new QVBoxLayout(c);
    lay->addLayout(tools);
    lay->addSpacing(4);
    lay->addWidget(HeaderControl1);
    lay->setSpacing(0);
    lay->addWidget(Memo, 1);
    resize(720, 420);

    m_wait = new QTimer(this);
    m_wait->setSingleShot(true);
    connect(m_wait, &QTimer::timeout, this, [this] {
        if (m_resolving)
            writeLines();
    });
    connect(BtnRefresh, &QPushButton::clicked, this, &TNetStatForm::BtnRefreshClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TNetStatForm::~TNetStatForm() = default;

void TNetStatForm::sizeHeader()
{
    // The headings stand over the memo's columns: the first one also covers the memo's frame
    // and text margin.
    // Column starts are rounded from the exact (fractional) character width, so the error does
    // not add up along the line.
    const qreal ch = QFontMetricsF(Memo->font()).horizontalAdvance(QLatin1Char('0'));
    const int lead = Memo->frameWidth() + int(Memo->document()->documentMargin());
    int chars = 0;
    int start = 0;
    for (int i = 0; i < int(std::size(kColumnChars)); ++i) {
        chars += kColumnChars[i];
        const int end = lead + qRound(chars * ch);
        HeaderControl1->resizeSection(i, end - start);
        start = end;
    }
}

void TNetStatForm::showEvent(QShowEvent* event)
{
    TGradientForm::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        QTimer::singleShot(0, this, &TNetStatForm::BtnRefreshClick);
    }
}

void TNetStatForm::BtnRefreshClick()
{
    if (m_resolving || m_list.busy())
        return;
    Memo->clear();
    Label1->setText(QStringLiteral("updating connection info ....."));
    Label1->repaint();
    try {
        m_list.Refresh();
    } catch (const EPlexoIpConnListError& e) {
        Label1->clear();
        msg::standardError(this, e.text());
        Q_EMIT listWritten();
        return;
    }

    // One lookup per distinct remote address this window has no name for yet.
    m_pending.clear();
    QStringList ask;
    for (const TIpConnInfo& e : m_list.items()) {
        if (e.remoteAddress.isUnspecified())
            continue;
        const QString key = e.remoteAddress.text();
        if (m_names.contains(key) || m_pending.contains(key))
            continue;
        m_pending.insert(key);
        if (!m_inFlight.contains(key)) {
            m_inFlight.insert(key);
            ask << key;
        }
    }
    if (m_pending.isEmpty()) {
        writeLines();
        return;
    }
    m_resolving = true;
    BtnRefresh->setEnabled(false);
    m_wait->start(lookupWait);
    const QPointer<TNetStatForm> self(this);
    for (const TIpConnInfo& e : m_list.items()) {
        const QString key = e.remoteAddress.text();
        if (!ask.removeOne(key))
            continue;
        lookup(this, lookupText(e.remoteAddress), [self, key](const QString& name) {
            if (self)
                self->nameArrived(key, name);
        });
        if (!self)
            return;
    }
}

void TNetStatForm::nameArrived(const QString& address, const QString& name)
{
    m_inFlight.remove(address);
    m_names.insert(address, name);
    m_pending.remove(address);
    if (m_resolving && m_pending.isEmpty())
        writeLines();
}

void TNetStatForm::writeLines()
{
    m_wait->stop();
    m_pending.clear();
    m_resolving = false;
    QString text;
    text.reserve(qsizetype(m_list.count()) * 90);
    for (const TIpConnInfo& e : m_list.items()) {
        QString name;
        if (!e.remoteAddress.isUnspecified())
            name = m_names.value(e.remoteAddress.text());
        if (name.isEmpty())
            name = e.fallbackRemoteName();
        text += QLatin1Char('\n');
        text += formatConnectionLine(e, name);
    }
    // The whole list in one update: an empty line, then one line per connection.
    Memo->setPlainText(text);
    Label1->setText(connectionListUpdatedText(QDateTime::currentDateTime(), m_list.skippedLines()));
    BtnRefresh->setEnabled(true);
    Q_EMIT listWritten();
}

} // namespace vumo
