// The four computer-information windows: system and processor, memory, drives and video.
// Each is made for one showing. The facts come from sysinfo; every window takes the root
// folder it reads, so tests show fixture /proc, /sys and /etc files.
#pragma once

#include "core/gradientform.h"
#include "utilities/sysinfo.h"

#include <QList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScreen;
class QScrollArea;
class QToolButton;

namespace vumo
{

class TSimplePie;

// The processor identifier: the processor's facts as the system window shows them.
class TcxCPU
{
public:
    explicit TcxCPU(const QString& root = QStringLiteral("/"));

    int Count = 0;
    QString Fullname;
    QString Vendor;
    QString Speed; // whole MHz + " MHz", empty when the system reports none
    bool MMX = false;
    bool OverDrive = false;
};

class TInfoSysForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TInfoSysForm(QWidget* parent = nullptr, const QString& root = QStringLiteral("/"));

    QLabel* LblUserName;
    QLabel* LblComputerName;
    QLabel* LblSystem;
    QLabel* LblVersion;
    QLabel* LblBuild;
    QLabel* LblHomeDir;
    QLabel* LblTempDir;
    QLabel* LblCpuCount;
    QLabel* LblCpuType;
    QLabel* LblCpuVendor;
    QLabel* LblCpuSpeed;
    QCheckBox* ChkBxMMX;
    QCheckBox* ChkBxOverDrive;
    QPushButton* BtnExit;
};

class TInfoMemForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TInfoMemForm(QWidget* parent = nullptr, const QString& root = QStringLiteral("/"));

    QGroupBox* GpBxPhysical;
    QLabel* LblPhysTotal;
    QLabel* LblPhysAvail;
    QLabel* LblPhysLoad;
    TSimplePie* PiePhys;
    QGroupBox* GpBxVirtual;
    QLabel* LblVirtTotal;
    QLabel* LblVirtAvail;
    QLabel* LblVirtFree;
    TSimplePie* PieVirt;
    QGroupBox* GpBxPage;
    QLabel* LblPageTotal;
    QLabel* LblPageAvail;
    QLabel* LblPageFree;
    TSimplePie* PiePage;
    QPushButton* BtnRefresh;
    QPushButton* BtnExit;

    // Handlers.
    void BtnRefreshClick();

private:
    QString m_root;
};

class TInfoDrivesForm : public TGradientForm
{
    Q_OBJECT
public:
    // query answers the space of a mount point; it runs off the window's thread and counts as
    // failed when it gives no answer within timeoutMs.
    explicit TInfoDrivesForm(QWidget* parent = nullptr, const QString& root = QStringLiteral("/"),
                             SpaceQuery query = statvfsSpace, int timeoutMs = 2000);

    QScrollArea* ScrBxDrives;
    QList<QToolButton*> DriveButtons; // one per mount, in mount order
    QLabel* LblDriveType;
    QLabel* LblVolumeName;
    QLabel* LblSerialNumber;
    QLabel* LblBytesPerSector;
    QLabel* LblSectorsPerCluster;
    QLabel* LblTotalSpace;
    QLabel* LblFreeSpace;
    QLabel* LblFreePercent;
    TSimplePie* PieDrive;
    QPushButton* BtnExit;

    const QList<MountEntry>& mounts() const { return m_mounts; }
    // True while a space query has not answered yet.
    bool querying() const { return m_querying; }

    // Handlers.
    void DriveButtonClick(int index);

Q_SIGNALS:
    // A drive's fields are all filled (the space query answered or timed out).
    void driveShown(int index);

private:
    void showSpace(const DriveSpaceTexts& texts);

    QString m_root;
    SpaceQuery m_query;
    int m_timeoutMs;
    QList<MountEntry> m_mounts;
    QButtonGroup* m_group;
    int m_request = 0;
    bool m_querying = false;
};

class TInfoVidForm : public TGradientForm
{
    Q_OBJECT
public:
    // screen: the screen shown; by default the parent's (the main window's), else the primary.
    explicit TInfoVidForm(QWidget* parent = nullptr, QScreen* screen = nullptr);

    QLabel* LblResolution;
    QLabel* LblFontSize;
    QPushButton* BtnExit;
};

} // namespace vumo
