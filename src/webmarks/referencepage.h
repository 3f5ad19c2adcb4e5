// The "Reference" tab page: reference documents, computer information and the fax logs.
// Built the first time the tab is shown; every control keeps its name as its objectName.
#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QPushButton;
class QToolButton;

namespace vumo
{

class ReferencePage : public QWidget
{
    Q_OBJECT
public:
    explicit ReferencePage(QWidget* parent = nullptr);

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
};

} // namespace vumo
