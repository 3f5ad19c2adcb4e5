// The widget tree of the main window: the top panel and the seven tabs with every control,
// built inside the client area that TMnForm hands over. It holds no behaviour; TMnForm wires
// the controls to their handlers and enables them as features become available.
#pragma once

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTableView;
class QTextEdit;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace vumo
{

class TvumoRichEdit;

// Each member is named exactly as the objectName of the control it points to, so code and
// tests that look controls up by name and code that uses the members agree.
struct MnFormUi {
    // Top panel.
    QFrame* MnPanel = nullptr;
    QToolButton* MnBtnSetup = nullptr;
    QToolButton* MnBtnHelp = nullptr;
    QToolButton* MnBtnAbout = nullptr;
    QToolButton* MnBtnExit = nullptr;
    QToolButton* BtnNetConnect = nullptr;
    QComboBox* MnComboBoxLang = nullptr;

    QTabWidget* MnPageControl = nullptr;

    // "Vumo Words"
    QWidget* WpTabSheet = nullptr;
    QFrame* PnlWpBtns = nullptr;
    QToolButton* WpBtnFileNew = nullptr;
    QToolButton* WpBtnStartLtr = nullptr;
    QToolButton* WpBtnFileOpen = nullptr;
    QToolButton* WpBtnFileSave = nullptr;
    QToolButton* WpBtnFileClose = nullptr;
    QToolButton* BtnPrtPrev = nullptr;
    QToolButton* WpBtnFilePrint = nullptr;
    QToolButton* WpBtnFileEmail = nullptr;
    QToolButton* BtnPgpEmail = nullptr;
    QToolButton* WpBtnFax = nullptr;
    QToolButton* WpBtnReplace = nullptr;
    QToolButton* WpBtnUndo = nullptr;
    QToolButton* WpBtnSpellCk = nullptr;
    QToolButton* WpBtnFont = nullptr;
    QCheckBox* CkBoxText = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    TvumoRichEdit* RichEdit = nullptr;
    QStatusBar* WpStatusBar = nullptr;
    QLabel* WpStatFont = nullptr; // section 0: font at the caret
    QLabel* WpStatPos = nullptr;  // section 1: line and column
    QLabel* WpStatNum = nullptr;  // section 2: Num Lock
    QLabel* WpStatCaps = nullptr; // section 3: Caps Lock
    QLabel* WpStatIns = nullptr;  // section 4: typing mode
    QLabel* WpStatDate = nullptr; // section 5: today's date

    // "Contacts"
    QWidget* CbTabSheet = nullptr;
    QFrame* CbPanel = nullptr;
    QLabel* CbLabelContacts = nullptr;
    QToolButton* CbBtnAdd = nullptr;
    QToolButton* CbBtnDelete = nullptr;
    QToolButton* CbBtnEdit = nullptr;
    QToolButton* CbBtnPhone = nullptr;
    QToolButton* CbBtnPrint = nullptr;
    QLabel* CbLabelNotes = nullptr;
    QToolButton* CbBtnAddNote = nullptr;
    QToolButton* CbBtnNoteDelete = nullptr;
    QToolButton* BtnNoteEdit = nullptr;
    QToolButton* BtnCoPhoneCodes = nullptr;
    QTabBar* TabCtlContacts = nullptr;
    QTableView* CbDBGridContacts = nullptr;
    QTableView* CbVertGrid = nullptr;
    QTableView* CbDBGridNotes = nullptr;

    // "Calendar"
    QWidget* ClTabSheet = nullptr;
    QFrame* ClPanel1 = nullptr;
    QToolButton* ClBtnTaskAdd = nullptr;
    QToolButton* ClBtnTaskDelete = nullptr;
    QToolButton* ClBtnApptAdd = nullptr;
    QToolButton* ClBtnApptDelete = nullptr;
    QToolButton* ClBtnPrint = nullptr;
    QToolButton* BtnYearCal = nullptr;
    QCheckBox* ClCheckBoxSearch = nullptr;
    QLineEdit* ClEditSearch = nullptr;
    QToolButton* ClBtnSearch = nullptr;
    QCalendarWidget* ClCalendar = nullptr;
    QToolButton* ClBtnMonthDown = nullptr;
    QComboBox* ClComboBoxMonth = nullptr;
    QToolButton* ClBtnMonthUp = nullptr;
    QToolButton* ClBtnYearDown = nullptr;
    QComboBox* ClComboBoxYear = nullptr;
    QToolButton* ClBtnYearUp = nullptr;
    QLabel* ClLabelTasks = nullptr;
    QTableView* ClDBGridTasks = nullptr;
    QLabel* ClLabelAppts = nullptr;
    QTableView* ClDBGridAppts = nullptr;

    // "Email"
    QWidget* MlTabSheet = nullptr;
    QFrame* MlPanel1 = nullptr;
    QToolButton* MlBtnGetNewMail = nullptr;
    QToolButton* MlBtnCancel = nullptr;
    QToolButton* MlBtnPrint = nullptr;
    QToolButton* MlBtnReply = nullptr;
    QToolButton* MlBtnFwd = nullptr;
    QToolButton* MlBtnContBkAdd = nullptr;
    QToolButton* MlBtnNewFolder = nullptr;
    QToolButton* BtnEmptyTrash = nullptr;
    QToolButton* BtnDecrypt = nullptr;
    QToolButton* BtnAddPgpKey = nullptr;
    QToolButton* BtnAddEmail = nullptr;
    QToolButton* BtnEmailDomain = nullptr;
    QLabel* MlLblEmails = nullptr;
    QLabel* MlLblEmailsNum = nullptr;
    QTreeWidget* MlTreeView = nullptr;
    QTreeView* MlDBListView = nullptr;
    QTextEdit* MlRichEdit = nullptr;
    QListWidget* MlListView2 = nullptr;
    QStatusBar* MlStatusBar = nullptr;
    QLabel* MlStatText = nullptr; // first panel: progress texts
    QProgressBar* MlProgressBar = nullptr;
    QLabel* MlStatEnd = nullptr; // third panel

    // "Webmarks"
    QWidget* WmTabSheet = nullptr;
    QFrame* WmPanel = nullptr;
    QToolButton* WmBtnDelete = nullptr;
    QToolButton* WmBtnAdd = nullptr;
    QToolButton* WmBtnPrint = nullptr;
    QToolButton* WmBtnEdit = nullptr;
    QLabel* WmLabelSort = nullptr;
    QComboBox* WmComboBoxSort = nullptr;
    QCheckBox* WmCheckBoxSearch = nullptr;
    QLineEdit* WmEditSearch = nullptr;
    QToolButton* WmBtnSearch = nullptr;
    QLabel* WmLabelProxy = nullptr;
    QComboBox* CmBxProxy = nullptr;
    QPushButton* BtnDelProxy = nullptr;
    QTableView* WmDBGrid = nullptr;

    // "Reference"
    QWidget* RfTabSheet = nullptr;
    QGroupBox* GpBxRefDocs = nullptr;
    QComboBox* RfCmBxDocs = nullptr;
    QToolButton* RfBtnDocSrch = nullptr;
    QPushButton* BtnRefDocFile = nullptr;
    QGroupBox* GpBxSysInfo = nullptr;
    QPushButton* BtnSysInfo = nullptr;
    QPushButton* BtnMemInfo = nullptr;
    QPushButton* BtnDrvInfo = nullptr;
    QPushButton* BtnVidInfo = nullptr;
    QGroupBox* GpBxSendFax = nullptr;
    QPushButton* BtnSentFaxLog = nullptr;
    QPushButton* BtnViewSentFaxes = nullptr;
    QGroupBox* GpBxRecvFax = nullptr;
    QPushButton* BtnViewRecvFaxes = nullptr;
    QPushButton* BtnRecvFaxLog = nullptr;

    // "Utilities"
    QWidget* TabUtils = nullptr;
    QPushButton* BtnConvert = nullptr;
    QPushButton* BtnAmort = nullptr;
    QPushButton* BtnZip = nullptr;
    QPushButton* BtnRecvFax = nullptr;
    QPushButton* BtnPgp = nullptr;
    QPushButton* BtnWipeFile = nullptr;
    QPushButton* BtnMix = nullptr;
    QPushButton* BtnNetStat = nullptr;

    // Builds every control inside client (which gets a layout of its own), all disabled
    // except the commands of the top panel, the tab widgets and the first document editor.
    void setupUi(QWidget* client);
};

} // namespace vumo
