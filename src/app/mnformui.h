// The widget tree of the main window: the top panel and the tab row, with one empty sheet
// per tab. Each sheet gets its page (a class of the feature's own folder) the first time it
// is needed; TMnForm builds and hands out the pages.
#pragma once

class QComboBox;
class QFrame;
class QTabWidget;
class QToolButton;
class QWidget;

namespace vumo
{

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
    // The sheets of the seven tabs, in tab order; each holds its page once built.
    QWidget* WpTabSheet = nullptr;
    QWidget* CbTabSheet = nullptr;
    QWidget* ClTabSheet = nullptr;
    QWidget* MlTabSheet = nullptr;
    QWidget* WmTabSheet = nullptr;
    QWidget* RfTabSheet = nullptr;
    QWidget* TabUtils = nullptr;

    // Builds the top panel and the tab row with empty sheets inside client (which gets a
    // layout of its own); only the commands of the top panel are enabled.
    void setupUi(QWidget* client);
};

} // namespace vumo
