/*
 * Builds the four modal information windows from facts that sysinfo reads under a root folder.
 * Helpers in the anonymous namespace give each window its dialog flags, add caption and value rows
 * to grids, make the exit button that accepts the dialog, and style the pies. The system and video
 * windows fill their labels once, in the constructor. The memory window refills through
 * BtnRefreshClick, which its constructor also calls once. The drives window fills its fields only
 * when a drive is picked: it blanks the space fields, then shows the answer of an asynchronous
 * space query, but only if no later pick has come after it.
 */
#include "utilities/infoforms.h"

#include "core/glyphs.h"
#include "utilities/simplepie.h"

#include <cmath>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// CustomizeWindowHint makes only the listed title-bar hints apply, so the dialog has a title, a
// system menu and a close button and nothing else. setModal blocks the other windows while it is
// shown.
void makeDialog(TGradientForm* form, const char* name, const QString& caption)
{
    form->setObjectName(QLatin1String(name));
    form->setCaption(caption);
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    form->setModal(true);
}

// The value can be selected with the mouse for copying but not edited. The 120-pixel minimum keeps
// the value column from collapsing while a text is still empty.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(120);
    return l;
}

// Adds a row "caption value" to a two-column grid.
QLabel* fieldRow(QGridLayout* grid, QWidget* parent, const QString& caption, const char* name)
{
    // Taking the grid's current row count as the row index puts each call below the previous one,
    // so rows appear in call order.
    const int row = grid->rowCount();
    auto* c = new QLabel(caption, parent);
    QLabel* v = valueLabel(parent, name);
    c->setBuddy(v);
    grid->addWidget(c, row, 0);
    grid->addWidget(v, row, 1);
    return v;
}

QPushButton* exitButton(TGradientForm* form)
{
    // The button has only an icon, so the tooltip and accessible name carry the word the face
    // lacks.
    auto* b = new QPushButton(glyph(Pic::Door), QString(), form->clientArea());
    b->setObjectName(QStringLiteral("BtnExit"));
    b->setToolTip(QStringLiteral("Exit"));
    b->setAccessibleName(QStringLiteral("Exit"));
    b->setIconSize(QSize(24, 24));
    // As the default button it is pressed by Enter, and accept then closes the modal dialog.
    b->setDefault(true);
    QObject::connect(b, &QPushButton::clicked, form, &QDialog::accept);
    return b;
}

// The pies of the memory and drives windows: lime for free, a light blue for used.
TSimplePie* infoPie(QWidget* parent, const char* name)
{
    auto* p = new TSimplePie(parent);
    p->setObjectName(QLatin1String(name));
    p->setBasecolor(QColor(0, 255, 0));
    p->setUsedcolor(QColor(0x80, 0x80, 0xff));
    // A fixed size at the pie's own hint keeps layouts from stretching or squashing it.
    p->setFixedSize(p->sizeHint());
    return p;
}

// left may be null. The stretch pushes right to the far edge whether or not a left button comes
// first.
void addButtonRow(QVBoxLayout* column, QPushButton* left, QPushButton* right)
{
    auto* row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch(1);
    row->addWidget(right);
    column->addLayout(row);
}

// A check box that shows a fact: clicks and keys leave it as the program set it.
class FactCheckBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // setChecked does not pass through nextCheckState, so the program can still set the box while
    // user clicks and keys change nothing.
    void nextCheckState() override {}
};

} // namespace

TcxCPU::TcxCPU(const QString& root)
{
    // Copies each fact of readCpuFacts one to one.
    const CpuFacts f = readCpuFacts(root);
    Count = f.count;
    Fullname = f.fullname;
    Vendor = f.vendor;
    Speed = f.speed;
    MMX = f.mmx;
    OverDrive = f.overDrive;
}

TInfoSysForm::TInfoSysForm(QWidget* parent, const QString& root) : TGradientForm(parent)
{
    makeDialog(this, "TInfoSysForm", QStringLiteral("  System Information"));
    QWidget* c = clientArea();
    // Facts are read once here. The labels below are never refreshed while the window is open.
    const SystemFacts sys = readSystemFacts(root);
    const TcxCPU cpu(root);

    auto* column = new QVBoxLayout(c);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    LblUserName = fieldRow(grid, c, QStringLiteral("User Name:"), "LblUserName");
    LblComputerName = fieldRow(grid, c, QStringLiteral("Computer Name:"), "LblComputerName");
    LblSystem = fieldRow(grid, c, QStringLiteral("System:"), "LblSystem");
    LblVersion = fieldRow(grid, c, QStringLiteral("Version:"), "LblVersion");
    LblBuild = fieldRow(grid, c, QStringLiteral("Build:"), "LblBuild");
    LblHomeDir = fieldRow(grid, c, QStringLiteral("Home Dir:"), "LblHomeDir");
    LblTempDir = fieldRow(grid, c, QStringLiteral("Temp Dir:"), "LblTempDir");
    LblCpuCount = fieldRow(grid, c, QStringLiteral("No. of CPU's:"), "LblCpuCount");
    LblCpuType = fieldRow(grid, c, QStringLiteral("Type:"), "LblCpuType");
    LblCpuVendor = fieldRow(grid, c, QStringLiteral("Vendor:"), "LblCpuVendor");
    LblCpuSpeed = fieldRow(grid, c, QStringLiteral("Speed:"), "LblCpuSpeed");
    column->addLayout(grid);

    // Display only, in the normal look of a check box.
    auto flag = [c](const char* name, const QString& text, bool on) {
        auto* b = new FactCheckBox(text, c);
        b->setObjectName(QLatin1String(name));
        b->setChecked(on);
        // No focus, so Tab never stops on boxes that cannot change.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    ChkBxMMX = flag("ChkBxMMX", QStringLiteral("MMX"), cpu.MMX);
    ChkBxOverDrive = flag("ChkBxOverDrive", QStringLiteral("OverDrive"), cpu.OverDrive);
    auto* flags = new QHBoxLayout;
    flags->addWidget(ChkBxMMX);
    flags->addWidget(ChkBxOverDrive);
    flags->addStretch(1);
    column->addLayout(flags);
    BtnExit = exitButton(this);
    addButtonRow(column, nullptr, BtnExit);

    LblUserName->setText(sys.userName);
    LblComputerName->setText(sys.computerName);
    LblSystem->setText(sys.system);
    LblVersion->setText(sys.version);
    LblBuild->setText(sys.build);
    LblHomeDir->setText(sys.homeDir);
    LblTempDir->setText(sys.tempDir);
    // A count of 0 or less shows an empty label rather than "0".
    LblCpuCount->setText(cpu.Count > 0 ? QString::number(cpu.Count) : QString());
    LblCpuType->setText(cpu.Fullname);
    LblCpuVendor->setText(cpu.Vendor);
    LblCpuSpeed->setText(cpu.Speed);
}

TInfoMemForm::TInfoMemForm(QWidget* parent, const QString& root)
    : TGradientForm(parent), m_root(root)
{
    makeDialog(this, "TInfoMemForm", QStringLiteral("  Memory Information"));
    QWidget* c = clientArea();
    auto* column = new QVBoxLayout(c);

    // Builds one group box with a grid of three values and a pie beside it, then adds it to the
    // column. It writes the new widgets through the pointer arguments, so the form's own fields
    // end up set.
    auto group = [c, column](const char* name, const QString& title, const QString& third,
                             const char* n1, const char* n2, const char* n3, const char* pie,
                             QLabel** l1, QLabel** l2, QLabel** l3, TSimplePie** p) {
        auto* g = new QGroupBox(title, c);
        g->setObjectName(QLatin1String(name));
        auto* row = new QHBoxLayout(g);
        auto* grid = new QGridLayout;
        *l1 = fieldRow(grid, g, QStringLiteral("Total:"), n1);
        *l2 = fieldRow(grid, g, QStringLiteral("Available:"), n2);
        if (third.isEmpty()) {
            // The free share stands beside the pie without a caption of its own.
            *l3 = valueLabel(g, n3);
            // With no caption the value goes in column 1 of a new row, under the other two values.
            grid->addWidget(*l3, grid->rowCount(), 1);
        } else {
            *l3 = fieldRow(grid, g, third, n3);
        }
        (*l1)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*l2)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*l3)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addLayout(grid, 1);
        *p = infoPie(g, pie);
        row->addWidget(*p);
        column->addWidget(g);
        return g;
    };
    // Only the physical group captions its third value; the virtual and page groups pass an empty
    // caption, so their free share stands uncaptioned.
    GpBxPhysical =
        group("GpBxPhysical", QStringLiteral("Physical Memory"), QStringLiteral("Global Load:"),
              "LblPhysTotal", "LblPhysAvail", "LblPhysLoad", "PiePhys", &LblPhysTotal,
              &LblPhysAvail, &LblPhysLoad, &PiePhys);
    GpBxVirtual = group("GpBxVirtual", QStringLiteral("Virtual Memory"), QString(), "LblVirtTotal",
                        "LblVirtAvail", "LblVirtFree", "PieVirt", &LblVirtTotal, &LblVirtAvail,
                        &LblVirtFree, &PieVirt);
    GpBxPage =
        group("GpBxPage", QStringLiteral("Page File"), QString(), "LblPageTotal", "LblPageAvail",
              "LblPageFree", "PiePage", &LblPageTotal, &LblPageAvail, &LblPageFree, &PiePage);

    BtnRefresh = new QPushButton(QStringLiteral("Refresh"), c);
    BtnRefresh->setObjectName(QStringLiteral("BtnRefresh"));
    connect(BtnRefresh, &QPushButton::clicked, this, &TInfoMemForm::BtnRefreshClick);
    BtnExit = exitButton(this);
    addButtonRow(column, BtnRefresh, BtnExit);
    // Filling the labels here means the window never opens blank.
    BtnRefreshClick();
}

void TInfoMemForm::BtnRefreshClick()
{
    // Each click reads the memory facts again from m_root and turns them into texts and pie
    // positions; nothing is kept between clicks.
    const MemoryTexts t = memoryTexts(readMemoryFacts(m_root));
    LblPhysTotal->setText(t.physTotal);
    LblPhysAvail->setText(t.physAvail);
    LblPhysLoad->setText(t.physLoad);
    PiePhys->setPosition(t.physPie);
    LblVirtTotal->setText(t.virtTotal);
    LblVirtAvail->setText(t.virtAvail);
    LblVirtFree->setText(t.virtFree);
    PieVirt->setPosition(t.virtPie);
    LblPageTotal->setText(t.pageTotal);
    LblPageAvail->setText(t.pageAvail);
    LblPageFree->setText(t.pageFree);
    PiePage->setPosition(t.pagePie);
}

TInfoDrivesForm::TInfoDrivesForm(QWidget* parent, const QString& root, SpaceQuery query,
                                 int timeoutMs)
    : TGradientForm(parent), m_root(root), m_query(std::move(query)), m_timeoutMs(timeoutMs)
{
    makeDialog(this, "TInfoDrivesForm", QStringLiteral("  Drives Information"));
    QWidget* c = clientArea();
    auto* column = new QVBoxLayout(c);

    // One row of drive buttons that scrolls when the mounts do not fit.
    ScrBxDrives = new QScrollArea(c);
    ScrBxDrives->setObjectName(QStringLiteral("ScrBxDrives"));
    ScrBxDrives->setWidgetResizable(true);
    // With the vertical bar off, the strip stays one row and only scrolls sideways.
    ScrBxDrives->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrBxDrives->setFrameShape(QFrame::StyledPanel);
    auto* strip = new QWidget(ScrBxDrives);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 4, 4, 4);
    m_group = new QButtonGroup(this);
    // Exclusive, so checking one drive unchecks the one before.
    m_group->setExclusive(true);
    m_mounts = readMounts(root);
    QFont bold = font();
    bold.setBold(true);
    // Each button's id in the group is its mount index, so the id from idClicked indexes both
    // m_mounts and DriveButtons.
    for (int i = 0; i < m_mounts.size(); ++i) {
        const QString path = m_mounts[i].mountPoint;
        const QString name = QFileInfo(path).fileName();
        auto* b = new QToolButton(strip);
        b->setObjectName(QStringLiteral("BtnDrive%1").arg(i));
        // The button shows the last part of the path, for example "usb" for /media/usb. The root
        // "/" has an empty file name, so the full path is shown instead.
        b->setText(name.isEmpty() ? path : name);
        b->setToolTip(path);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setFont(bold);
        b->setMinimumSize(30, 28);
        row->addWidget(b);
        m_group->addButton(b, i);
        DriveButtons.append(b);
    }
    row->addStretch(1);
    ScrBxDrives->setWidget(strip);
    // The fixed height reserves room for the horizontal scroll bar (strip height plus bar height
    // plus 4). When many mounts make the bar appear, it neither covers the buttons nor resizes the
    // window.
    ScrBxDrives->setFixedHeight(strip->sizeHint().height() +
                                ScrBxDrives->horizontalScrollBar()->sizeHint().height() + 4);
    connect(m_group, &QButtonGroup::idClicked, this, &TInfoDrivesForm::DriveButtonClick);
    column->addWidget(ScrBxDrives);

    auto* middle = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    LblDriveType = fieldRow(grid, c, QStringLiteral("Drive Type"), "LblDriveType");
    LblVolumeName = fieldRow(grid, c, QStringLiteral("Volume Name"), "LblVolumeName");
    LblSerialNumber = fieldRow(grid, c, QStringLiteral("Serial Number"), "LblSerialNumber");
    LblBytesPerSector = fieldRow(grid, c, QStringLiteral("Bytes / Sector"), "LblBytesPerSector");
    LblSectorsPerCluster =
        fieldRow(grid, c, QStringLiteral("Sectors / Cluster"), "LblSectorsPerCluster");
    LblTotalSpace = fieldRow(grid, c, QStringLiteral("Total Space"), "LblTotalSpace");
    LblFreeSpace = fieldRow(grid, c, QStringLiteral("Free Space"), "LblFreeSpace");
    middle->addLayout(grid, 1);
    auto* pieColumn = new QVBoxLayout;
    PieDrive = infoPie(c, "PieDrive");
    // The pie starts at position 100 until a drive is picked.
    PieDrive->setPosition(100);
    LblFreePercent = valueLabel(c, "LblFreePercent");
    // Clearing the 120-pixel minimum lets the percent under the pie stay as narrow as the pie
    // column.
    LblFreePercent->setMinimumWidth(0);
    LblFreePercent->setAlignment(Qt::AlignCenter);
    pieColumn->addWidget(PieDrive);
    pieColumn->addWidget(LblFreePercent);
    pieColumn->addStretch(1);
    middle->addLayout(pieColumn);
    column->addLayout(middle);
    BtnExit = exitButton(this);
    addButtonRow(column, nullptr, BtnExit);
}

void TInfoDrivesForm::showSpace(const DriveSpaceTexts& t)
{
    // Sets only the space-dependent fields. Default texts blank them while a query is running.
    LblBytesPerSector->setText(t.bytesPerSector);
    LblSectorsPerCluster->setText(t.sectorsPerCluster);
    LblTotalSpace->setText(t.total);
    LblFreeSpace->setText(t.free);
    LblFreePercent->setText(t.freePercent);
    PieDrive->setPosition(t.pie);
}

void TInfoDrivesForm::DriveButtonClick(int index)
{
    // An index outside the mount list, such as one from a direct call, changes nothing.
    if (index < 0 || index >= m_mounts.size())
        return;
    const MountEntry mount = m_mounts[index];
    // Checking the button here marks the drive even when the handler is called from code instead
    // of a click.
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
    LblDriveType->setText(driveTypeText(mount, m_root));
    const VolumeId id = readVolumeId(mount, m_root);
    LblVolumeName->setText(id.label);
    LblSerialNumber->setText(id.serial);
    // Blanks the previous drive's space fields so they are not shown against the new drive while
    // its query runs.
    showSpace(DriveSpaceTexts{});

    // The space query may hang on a dead network mount: it runs on a thread of its own and
    // only the answer for the drive last clicked is shown.
    const int request = ++m_request;
    // The sector size is read here on the window's thread; the query thread only asks for space.
    const std::uint64_t sector = logicalBlockSize(mount, m_root);
    // Stays true until the answer for this request arrives. A stale answer leaves it set.
    m_querying = true;
    querySpaceAsync(
        mount.mountPoint, m_query, this,
        [this, request, index, sector](std::optional<RawSpace> space) {
            // A later click has raised m_request, so this answer belongs to a drive no longer
            // shown and is dropped.
            if (request != m_request)
                return;
            m_querying = false;
            // space may be empty; driveSpaceTexts turns it, together with the sector size, into
            // the texts and pie position.
            showSpace(driveSpaceTexts(space, sector));
            // Emitted only after the last-clicked drive's fields are all filled.
            Q_EMIT driveShown(index);
        },
        m_timeoutMs);
}

TInfoVidForm::TInfoVidForm(QWidget* parent, QScreen* screen) : TGradientForm(parent)
{
    makeDialog(this, "TInfoVidForm", QStringLiteral("  Video Information"));
    QWidget* c = clientArea();
    auto* column = new QVBoxLayout(c);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    LblResolution = fieldRow(grid, c, QStringLiteral("Resolution"), "LblResolution");
    LblFontSize = fieldRow(grid, c, QStringLiteral("Font Size"), "LblFontSize");
    column->addLayout(grid);
    BtnExit = exitButton(this);
    addButtonRow(column, nullptr, BtnExit);

    // With no screen given, it takes the parent's screen, or the primary screen without a parent.
    if (!screen)
        screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without any screen the two labels stay empty.
    if (screen) {
        // Device pixels: a scaled screen still shows its real resolution.
        const qreal ratio = screen->devicePixelRatio();
        const QSize size = screen->geometry().size();
        // For example, a 1280x720 geometry at ratio 1.5 gives 1920x1080 after rounding.
        LblResolution->setText(resolutionText(int(std::lround(size.width() * ratio)),
                                              int(std::lround(size.height() * ratio))));
        // Logical dots per inch are rounded to a whole number, for example 96.
        LblFontSize->setText(fontSizeText(int(std::lround(screen->logicalDotsPerInch()))));
    }
}

} // namespace vumo
