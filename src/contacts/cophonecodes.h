// The window of international telephone country codes: a fixed list that sorts by either
// column.
#pragma once

#include "core/codelist.h"
#include "core/gradientform.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QTreeWidget;

namespace vumo
{

struct PhoneCode {
    QString code; // as shown: padded to 8 characters, or "1-" + area code
    QString country;
};

// The list in the order stored.
const std::vector<PhoneCode>& phoneCodes();

class TCoPhoneCodesForm : public TGradientForm
{
    Q_OBJECT
public:
    enum Column { CodeColumn = 0, CountryColumn = 1 };

    explicit TCoPhoneCodesForm(QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }

    // Where the window goes beside the main window (frame geometry): 105 pixels below its
    // top, the right edge at the main window's right edge, 30 pixels inside it when the main
    // window is maximized.
    static QPoint placement(const QRect& mainFrame, bool mainMaximized, const QSize& size);
    // Places the window beside the main window when it is shown, at its final size.
    void placeBeside(const QWidget* mainWindow) { m_mainWindow = mainWindow; }

    // A click on a column header: sorts by that column's text; the column clicked last
    // reverses its direction, another column starts ascending.
    void PhoneCodesColumnClick(int column);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<const QWidget> m_mainWindow;
    SortedCodeList* m_list;
};

} // namespace vumo
