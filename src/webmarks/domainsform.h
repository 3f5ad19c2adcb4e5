// The look-up window of Internet top-level domains and what they stand for.
#pragma once

#include "core/gradientform.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <utility>
#include <vector>

namespace vumo
{

class SortedCodeList;

// The 251 domains in the order stored: the generic ones, then the country codes.
const std::vector<std::pair<QString, QString>>& domainCodes();

class TDomainsForm : public TGradientForm
{
    Q_OBJECT
public:
    explicit TDomainsForm(QWidget* parent = nullptr);

    SortedCodeList* LvDomains;

    // Where the window goes (frame geometry): 105 pixels below the main window's top, its
    // right edge 60 pixels inside the main window's right edge, 130 when that is maximized.
    static QPoint placement(const QRect& mainFrame, bool mainMaximized, const QSize& size);
    // Places the window beside the main window when it is shown, at its final size.
    void placeBeside(const QWidget* mainWindow) { m_mainWindow = mainWindow; }
    // Opens the window modally beside the main window; it is freed when it closes.
    static void open(QWidget* mainWindow);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<const QWidget> m_mainWindow;
};

} // namespace vumo
