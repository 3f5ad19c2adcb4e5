// The "Webmarks" tab page: the webmark buttons, the sort list, the search, the proxy list
// and the webmark grid.
// Built the first time the tab is shown; every control keeps its name as its objectName.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace vumo
{

class WebmarksTab;

class WebmarksPage : public QWidget
{
    Q_OBJECT
public:
    explicit WebmarksPage(QWidget* parent = nullptr);

    QFrame* WmPanel = nullptr;
    QToolButton* WmBtnDelete = nullptr;
    QToolButton* WmBtnAdd = nullptr;
    QToolButton* WmBtnPrint = nullptr;
    QToolButton* WmBtnEdit = nullptr;
    // Browser bookmark files (Netscape bookmark HTML) in and out.
    QToolButton* WmBtnImport = nullptr;
    QToolButton* WmBtnExport = nullptr;
    QLabel* WmLabelSort = nullptr;
    QComboBox* WmComboBoxSort = nullptr;
    QCheckBox* WmCheckBoxSearch = nullptr;
    QLineEdit* WmEditSearch = nullptr;
    QToolButton* WmBtnSearch = nullptr;
    QLabel* WmLabelProxy = nullptr;
    QComboBox* CmBxProxy = nullptr;
    QPushButton* BtnDelProxy = nullptr;
    QTableView* WmDBGrid = nullptr;
    // What the controls do; set when the tab is wired.
    WebmarksTab* tab = nullptr;
};

} // namespace vumo
