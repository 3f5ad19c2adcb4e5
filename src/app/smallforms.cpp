/*
 * Draws the program icon with QPainter and builds the splash and About windows on TGradientForm's
 * client area. Both windows share namePanel(), a framed row holding the 48-pixel icon and the bold
 * program name. The splash sets that name to 12 points, while the About window keeps the default
 * size. The About window also adds a clickable web address and an OK button that accepts the
 * dialog.
 */
#include "app/smallforms.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vumo
{

QIcon programIcon()
{
    // The lambda runs only on the first call; every later call returns the same icon.
    static QIcon icon = [] {
        QIcon i;
        // Each of these sizes gets its own pixmap, so Qt can choose the nearest one instead of
        // scaling a single image.
        for (int size : {16, 32, 48, 64}) {
            QPixmap pm(size, size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, size, size);
            g.setColorAt(0, QColor(0xff, 0xff, 0xe1));
            g.setColorAt(1, QColor(0x20, 0x40, 0xd0));
            p.setBrush(g);
            // The border width is size/16 with a minimum of 1: 1 at 16, 2 at 32, 3 at 48 and 4 at
            // 64.
            p.setPen(QPen(QColor(0x10, 0x20, 0x80), qMax(1, size / 16)));
            // The half-pixel offset puts the pen on pixel centres. The corner radius is a fifth of
            // the side, for example 9.6 at 48.
            p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
            // The letter as a path: no font is needed to draw it.
            const qreal u = size / 16.0;
            // Two top arms run from x 3.5 to 6.5 and from 9.5 to 12.5 at y 3, meeting at (8, 9.5),
            // and a bottom edge runs from 6.5 to 9.5 at y 13.
            QPolygonF v({QPointF(3.5 * u, 3 * u), QPointF(6.5 * u, 3 * u), QPointF(8 * u, 9.5 * u),
                         QPointF(9.5 * u, 3 * u), QPointF(12.5 * u, 3 * u),
                         QPointF(9.5 * u, 13 * u), QPointF(6.5 * u, 13 * u)});
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPolygon(v);
            // The painter has to end before the pixmap is handed to the icon.
            p.end();
            i.addPixmap(pm);
        }
        return i;
    }();
    return icon;
}

namespace
{
// A pointSize of 0 or less keeps the label's inherited font size.
QWidget* namePanel(QWidget* parent, int pointSize)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QHBoxLayout(panel);
    auto* pic = new QLabel(panel);
    pic->setPixmap(programIcon().pixmap(48, 48));
    auto* name = new QLabel(QStringLiteral("Vumo Office 1.6"), panel);
    name->setObjectName(QStringLiteral("LblName"));
    QFont f = name->font();
    f.setBold(true);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    lay->addWidget(pic);
    lay->addWidget(name, 1);
    return panel;
}
} // namespace

TSplashForm::TSplashForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("SplashForm"));
    setCaption(QStringLiteral("  Loading . . . "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    QPalette pal = palette();
    // This is the same pale yellow as the start of the icon gradient.
    pal.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
    clientArea()->setPalette(pal);
    // The palette colour shows only when the widget fills its own background.
    clientArea()->setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(clientArea());
    lay->addWidget(namePanel(clientArea(), 12));
    // The fixed size is the layout's preferred size, grown to at least 300 by 120.
    setFixedSize(sizeHint().expandedTo(QSize(300, 120)));
}

TAboutForm::TAboutForm(QWidget* parent) : TGradientForm(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setCaption(QStringLiteral("  About . . . "));
    auto* lay = new QVBoxLayout(clientArea());
    lay->addWidget(namePanel(clientArea(), 0));
    auto* link = new QLabel(webAddress(), clientArea());
    link->setObjectName(QStringLiteral("LblWebAddress"));
    link->setCursor(Qt::PointingHandCursor);
    link->setAlignment(Qt::AlignCenter);
    QPalette pal = link->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(pal);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The rich-text link replaces the plain text given at construction. The inline style keeps it
    // blue, and setOpenExternalLinks lets a click open it in the system browser.
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color:blue\">%1</a>").arg(webAddress()));
    link->setOpenExternalLinks(true);
    lay->addWidget(link);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, clientArea());
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    // OK is the only button and closes the dialog with accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    lay->addWidget(buttons);
}

} // namespace vumo
