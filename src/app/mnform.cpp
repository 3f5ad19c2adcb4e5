#include "app/mnform.h"

#include "app/datamod.h"
#include "app/setupform.h"
#include "app/smallforms.h"
#include "app/wiring.h"
#include "core/formats.h"
#include "core/keyboardstate.h"
#include "core/messages.h"
#include "core/store.h"
#include "core/timers.h"
#include "mail/mailpage.h"
#include "words/vumorichedit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSaveFile>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

namespace vumo
{

QStringList TMnForm::startupFolders()
{
    return {QStringLiteral("Backup"),   QStringLiteral("Docs"), QStringLiteral("Fax-Recv"),
            QStringLiteral("Fax-Sent"), QStringLiteral("Mail"), QStringLiteral("SigFiles")};
}

TMnForm::TMnForm(const QString& programFolder, QWidget* parent)
    : TGradientForm(parent), m_folder(programFolder)
{
    setObjectName(QStringLiteral("MnForm"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());
    setCaption(mainCaption());
    auto* lay = new QVBoxLayout(clientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    auto* client = new QWidget(clientArea());
    lay->addWidget(client);
    ui.setupUi(client);
    // The window keeps its designed proportions as a floor; it may grow.
    setMinimumSize(640, 480);
    resize(800, 580);
    setWindowState(Qt::WindowMaximized);

    connect(ui.MnBtnExit, &QAbstractButton::clicked, this, &TMnForm::MnBtnExitClick);
    connect(ui.MnBtnHelp, &QAbstractButton::clicked, this, &TMnForm::MnBtnHelpClick);
    connect(ui.MnBtnAbout, &QAbstractButton::clicked, this, &TMnForm::MnBtnAboutClick);
    connect(ui.MnBtnSetup, &QAbstractButton::clicked, this, &TMnForm::MnBtnSetupClick);
}

TMnForm::~TMnForm() = default;

bool TMnForm::FormCreate()
{
    if (!QFileInfo(m_folder + QLatin1String("Data")).isDir()) {
        msg::message(this, QStringLiteral("Data files are missing!"));
        return false;
    }
    for (const QString& name : startupFolders()) {
        const QString path = m_folder + name;
        if (QFileInfo(path).isDir())
            continue;
        // Mail holds the user's messages: readable by the user only.
        const QFile::Permissions mode = name == QLatin1String("Mail")
                                            ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            : QFile::Permissions();
        if (QFileInfo::exists(path) || !(mode ? QDir().mkdir(path, mode) : QDir().mkdir(path))) {
            const int err = QFileInfo::exists(path) ? EEXIST : errno;
            msg::standardError(this, QStringLiteral("Cannot create folder %1: %2")
                                         .arg(QDir::toNativeSeparators(path),
                                              QString::fromLocal8Bit(std::strerror(err))));
            return false;
        }
    }
    ui.MnPageControl->setCurrentWidget(ui.WpTabSheet);
    ui.PageControl1->setCurrentIndex(0);
    ui.RichEdit->setFocus();

    const KeyboardState keys = KeyboardState::read();
    if (keys.numLock == KeyboardState::Off)
        ui.WpStatNum->setText(QStringLiteral("nonum"));
    if (keys.capsLock == KeyboardState::On)
        ui.WpStatCaps->setText(QStringLiteral("CAPS"));
    ui.WpStatDate->setText(longDate(QDate::currentDate()));

    const QDate today = QDate::currentDate();
    ui.ClComboBoxMonth->setCurrentIndex(today.month() - 1);
    ui.ClComboBoxYear->setCurrentIndex(today.year() - 1998);
    ui.WmComboBoxSort->setCurrentIndex(2);
    loadProxies();
    return true;
}

void TMnForm::attach(TDataMod* dm, TSetupForm* setup)
{
    m_dm = dm;
    m_setup = setup;
    QAction* exit = dm->TrayMenu->findChild<QAction*>(QStringLiteral("TrayExit"));
    if (exit)
        connect(exit, &QAction::triggered, this, &TMnForm::MnBtnExitClick);
    connect(dm->TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                    TrayIconClick();
            });
    wireContacts(*this, *dm);
    wireContactNotes(*this, *dm);
    wireWords(*this, *dm);
    wireZip(*this, *dm);
    wireCalendar(*this, *dm);
    wireUtilities(*this, *dm);
    wireMail(*this, *dm);
    wireMailSend(*this, *dm);
    wireMailGet(*this, *dm);
    dm->TrayIcon->setIcon(programIcon());
    // Without a notification area the window keeps its task-bar entry and the program
    // works the same.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        dm->TrayIcon->show();
}

void TMnForm::loadProxies()
{
    ui.CmBxProxy->clear();
    QFile f(m_folder + QLatin1String("proxies.txt"));
    if (f.open(QIODevice::ReadOnly)) {
        QString text = QString::fromUtf8(f.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QStringList lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        ui.CmBxProxy->addItems(lines);
    }
    ui.CmBxProxy->setCurrentIndex(ui.CmBxProxy->count() > 0 ? 0 : -1);
}

bool TMnForm::saveProxies()
{
    QSaveFile f(m_folder + QLatin1String("proxies.txt"));
    if (!f.open(QIODevice::WriteOnly)) {
        msg::standardError(this, f.errorString());
        return false;
    }
    QByteArray out;
    for (int i = 0; i < ui.CmBxProxy->count(); ++i)
        out += ui.CmBxProxy->itemText(i).toUtf8() + '\n';
    f.write(out);
    if (!f.commit()) {
        msg::standardError(this, f.errorString());
        return false;
    }
    return true;
}

void TMnForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    if (!m_shown && m_dm) {
        m_shown = true;
        FormShow();
    }
}

void TMnForm::FormShow()
{
    Settings* s = m_dm->settings();
    try {
        const int lang = s->integer(9);
        ui.MnComboBoxLang->setCurrentIndex(lang >= 0 && lang < ui.MnComboBoxLang->count() ? lang
                                                                                          : -1);
    } catch (const ConversionError& e) {
        msg::standardError(this, e.text());
    }
    try {
        QFont f(s->line(4));
        f.setPointSize(s->integer(5));
        ui.RichEdit->setFont(f);
    } catch (const ConversionError& e) {
        msg::standardError(this, e.text());
    }
    ui.WpTabSheet->setContextMenuPolicy(Qt::DefaultContextMenu);
    ui.MlRichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.MlRichEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (!m_dm->MlMenu->actions().isEmpty())
            m_dm->MlMenu->popup(ui.MlRichEdit->viewport()->mapToGlobal(p));
    });

    fillRefDocs();
    fillMailTree();
    if (restoreBackups)
        restoreBackups();
    if (s->line(15).isEmpty())
        s->setLine(15, QStringLiteral("0"));
    applyWindowState();
}

void TMnForm::fillRefDocs()
{
    m_dm->setRefDocFilterDocuments();
    ui.RfCmBxDocs->setUpdatesEnabled(false);
    ui.RfCmBxDocs->clear();
    Dataset* t = m_dm->RefDocTbl;
    for (int row = 0; row < t->rowCount(); ++row)
        ui.RfCmBxDocs->addItem(t->valueAt(row, QStringLiteral("RecordName")).toString());
    ui.RfCmBxDocs->setCurrentIndex(ui.RfCmBxDocs->count() > 0 ? 0 : -1);
    ui.RfCmBxDocs->setUpdatesEnabled(true);
    m_dm->setRefDocFilterSetup();
}

void TMnForm::fillMailTree()
{
    if (auto* page = findChild<MailPage*>(QStringLiteral("MailPage")))
        page->fillTree();
}

void TMnForm::applyWindowState()
{
    Settings* s = m_dm->settings();
    const QString state = s->line(47);
    if (state == QLatin1String("Norm")) {
        try {
            const int top = s->integer(48);
            const int left = s->integer(49);
            setWindowState(Qt::WindowNoState);
            move(left, top);
        } catch (const ConversionError& e) {
            msg::standardError(this, e.text());
        }
    } else if (state == QLatin1String("Min")) {
        QTimer::singleShot(0, this,
                           [this] { setWindowState(windowState() | Qt::WindowMinimized); });
    }
}

void TMnForm::closeEvent(QCloseEvent* e)
{
    if (m_closing || FormClose()) {
        m_closing = true;
        e->accept();
        if (m_dm)
            m_dm->TrayIcon->hide();
    } else {
        e->ignore();
    }
}

void TMnForm::reject()
{
    // Escape does not close the main window.
}

bool TMnForm::FormClose()
{
    if (!m_dm)
        return true;
    ui.MnPageControl->setCurrentWidget(ui.WpTabSheet);
    ui.PageControl1->setCurrentIndex(0);
    if (closeDocuments && !closeDocuments())
        return false;

    QDir backup(m_folder + QLatin1String("Backup"));
    const QFileInfoList files =
        backup.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : files)
        QFile::remove(fi.absoluteFilePath());

    saveProxies();

    Settings* s = m_dm->settings();
    const Qt::WindowStates st = windowState();
    if (st & Qt::WindowMaximized) {
        s->setLine(47, QStringLiteral("Max"));
    } else if (!(st & Qt::WindowMinimized)) {
        s->setLine(47, QStringLiteral("Norm"));
        s->setLine(48, QString::number(pos().y()));
        s->setLine(49, QString::number(pos().x()));
    }
    if (st & Qt::WindowMinimized)
        s->setLine(47, QStringLiteral("Min"));
    if (!s->post() && s->hasRecord())
        msg::standardError(this, s->lastError());
    return true;
}

void TMnForm::MnBtnExitClick()
{
    close();
}

QString TMnForm::helpFile() const
{
    return m_folder + QLatin1String("Help/index.html");
}

void TMnForm::MnBtnHelpClick()
{
    const QString file = helpFile();
    if (!QFileInfo::exists(file)) {
        msg::standardError(
            this,
            QStringLiteral("Cannot find the help file %1").arg(QDir::toNativeSeparators(file)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        msg::standardError(
            this,
            QStringLiteral("No program is set up to show %1").arg(QDir::toNativeSeparators(file)));
}

void TMnForm::MnBtnAboutClick()
{
    TAboutForm about(this);
    about.exec();
}

void TMnForm::MnBtnSetupClick()
{
    if (!m_dm || !m_setup)
        return;
    m_dm->setRefDocFilterSetup();
    m_setup->openDialog();
}

void TMnForm::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMnForm::TrayIconClick()
{
    bringToFront();
    if (m_dm) {
        enableTimer(m_dm->TimerBackup);
        enableTimer(m_dm->TimerCkMail);
    }
}

} // namespace vumo
