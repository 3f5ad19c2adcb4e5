/*
 * Shows the laid-out pages of a TPreviewPrinter in a scroll area, one page or two side by side,
 * with a toolbar for grid, zoom and hand tools, zoom entries, paging, printing and closing. Each
 * page sits in a frame inside ContainPanel and is drawn by a PageBox, which hands its painting and
 * mouse events back to the form. The zoom is kept in m_zoom: a ZoomBox entry is turned into a zoom
 * by zoomOf and clamped, then layoutPanels sizes and centres the frames. Resizes of the scroll
 * area's viewport reach the form through its event filter and repeat that step, so the fit entries
 * follow the window. m_page is the first page shown; the second box shows the page after it.
 */
#include "words/previewform.h"

#include "core/glyphs.h"
#include "core/messages.h"
#include "core/pagewidgets.h"
#include "words/previewprinter.h"

#include <algorithm>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

const char kPageHint[] = "Page View.  With Zoom Tool, left or right click to zoom in/out.  "
                         "Click && drag with Hand Tool to pan.";

// A paint area of the preview: the form paints it and takes its mouse.
class PageBox : public QWidget
{
public:
    // Holds the form without owning it; the form creates both boxes and outlives them.
    PageBox(TPreviewForm* form, QWidget* parent) : QWidget(parent), m_form(form)
    {
        // paintPageBox fills every exposed rectangle white itself, so Qt need not clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setToolTip(QString::fromLatin1(kPageHint));
    }

protected:
    void paintEvent(QPaintEvent* e) override { m_form->paintPageBox(this, e); }
    void mousePressEvent(QMouseEvent* e) override { m_form->pageBoxPress(this, e); }
    void mouseMoveEvent(QMouseEvent* e) override { m_form->pageBoxMove(e); }
    void mouseReleaseEvent(QMouseEvent*) override { m_form->pageBoxRelease(); }

private:
    TPreviewForm* m_form;
};

// Draws a 32 by 32 icon on a transparent, antialiased pixmap by running the given drawing code on
// it.
QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

// The page outline that most of the toolbar's drawn icons share: a white 16 by 26 sheet with a
// dark 2 px border.
void sheet(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 3, 16, 26));
}

QIcon gridIcon()
{
    return drawn([](QPainter& p) {
        sheet(p);
        p.setPen(QPen(QColor(150, 150, 150), 1));
        // Three vertical lines (x = 12, 16, 20) and six horizontal ones (y = 7 to 27), all inside
        // the sheet.
        for (int x = 12; x < 24; x += 4)
            p.drawLine(x, 4, x, 28);
        for (int y = 7; y < 29; y += 4)
            p.drawLine(9, y, 23, y);
    });
}

QIcon handIcon()
{
    return drawn([](QPainter& p) {
        p.setPen(QPen(QColor(90, 60, 30), 1.5));
        p.setBrush(QColor(240, 200, 160));
        // Four fingers 4.5 px apart; the first and the fourth start 4 px lower, so they come out
        // shorter than the middle two.
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(9 + i * 4.5, 4 + (i == 0 || i == 3 ? 4 : 0), 4, 16), 2, 2);
        p.drawRoundedRect(QRectF(3, 14, 6, 12), 3, 3);
        p.drawRoundedRect(QRectF(8, 15, 18, 14), 5, 5);
    });
}

// Draws a double arrow on the sheet: across it for fit to width, up and down for fit to page.
QIcon fitIcon(bool width)
{
    return drawn([width](QPainter& p) {
        sheet(p);
        p.setPen(QPen(QColor(30, 80, 170), 2.5, Qt::SolidLine, Qt::RoundCap));
        if (width) {
            p.drawLine(QPointF(4, 16), QPointF(28, 16));
            p.drawLine(QPointF(4, 16), QPointF(8, 12));
            p.drawLine(QPointF(4, 16), QPointF(8, 20));
            p.drawLine(QPointF(28, 16), QPointF(24, 12));
            p.drawLine(QPointF(28, 16), QPointF(24, 20));
        } else {
            p.drawLine(QPointF(16, 1), QPointF(16, 31));
            p.drawLine(QPointF(16, 1), QPointF(12, 5));
            p.drawLine(QPointF(16, 1), QPointF(20, 5));
            p.drawLine(QPointF(16, 31), QPointF(12, 27));
            p.drawLine(QPointF(16, 31), QPointF(20, 27));
        }
    });
}

QIcon goToIcon()
{
    return drawn([](QPainter& p) {
        sheet(p);
        QFont f = p.font();
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(30, 80, 170));
        p.drawText(QRectF(8, 3, 16, 26), Qt::AlignCenter, QStringLiteral("#"));
    });
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon)
{
    // After the shared speed button is made, the button is explicitly enabled and given tab focus
    // only, so a mouse click does not take the focus.
    QToolButton* b = widgets::speedButton(parent, name, hint, icon);
    b->setEnabled(true);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLabel* infoLabel(QWidget* parent, const char* name, const QString& hint)
{
    // A sunken, centred read-out whose hint serves both as tooltip and as accessible name.
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    l->setAccessibleName(hint);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Returns nothing only on Cancel; on OK the text comes back as typed, even when it is empty, and
// PageNumSpeedClick checks it.
std::optional<QString> askPageNumber(QWidget* parent, const QString& prompt)
{
    bool ok = false;
    const QString v = QInputDialog::getText(parent, QStringLiteral("Go to page"), prompt,
                                            QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

TPreviewForm::TPreviewForm(TPreviewPrinter* preview, QWidget* parent)
    : TGradientForm(parent), m_preview(preview)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setCaption(QStringLiteral("  Vumo Office Print Preview"));
    // The default box; tests can replace it through the public member.
    pageNumberInput = askPageNumber;
    buildControls();

    // A first layout on Fit Page before the window is maximised and the saved zoom option is
    // applied.
    selectEntry(FitPage);
    // The whole screen also where no window manager maximises it.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    ZoomCursorBut->setChecked(true);
    updateCursor();
    GridBut->setChecked(m_preview->ShowGrid);
    switch (m_preview->ZoomOption) {
    // The saved option selects the starting entry; two pages always start on Fit Page, because
    // layoutPanels keeps two pages only there.
    case TPreviewPrinter::zoFitToPage:
        selectEntry(FitPage);
        break;
    case TPreviewPrinter::zoFitToWidth:
        selectEntry(FitWidth);
        break;
    case TPreviewPrinter::zoTwoPages:
        TwoPageButClick();
        break;
    case TPreviewPrinter::zoCustom:
        // The custom zoom stays until the user picks another; a fixed entry would replace
        // it at the first resize.
        m_zoom = std::clamp(m_preview->ZoomVal / 100.0, MinZoom, MaxZoom);
        // With the signal blocked, setting No Change does not run ZoomBoxChange, and layoutPanels
        // is called directly instead.
        ZoomBox->blockSignals(true);
        ZoomBox->setCurrentIndex(NoChange);
        ZoomBox->blockSignals(false);
        layoutPanels();
        break;
    }
    updateNavigation();
}

void TPreviewForm::buildControls()
{
    auto* column = new QVBoxLayout(clientArea());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QFrame(clientArea());
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    column->addWidget(bar);

    QStyle* st = style();
    GridBut = toolButton(bar, "GridBut", QStringLiteral("Turns Grid On/Off"), gridIcon());
    GridBut->setCheckable(true);
    ZoomCursorBut =
        toolButton(bar, "ZoomCursorBut", QStringLiteral("Selects the Zoom Tool to zoom in or out"),
                   glyph(Pic::Magnifier));
    HandCursorBut =
        toolButton(bar, "HandCursorBut",
                   QStringLiteral("Selects the Hand Tool to pan across the Page"), handIcon());
    // A QButtonGroup is exclusive by default, so checking one tool unchecks the other; the one/two
    // page pair below works the same way.
    auto* tools = new QButtonGroup(this);
    for (QToolButton* b : {ZoomCursorBut, HandCursorBut}) {
        b->setCheckable(true);
        tools->addButton(b);
    }
    OnePageBut =
        toolButton(bar, "OnePageBut", QStringLiteral("Display One page at a time"), QIcon());
    OnePageBut->setText(QStringLiteral("&1"));
    TwoPageBut =
        toolButton(bar, "TwoPageBut", QStringLiteral("Display Two pages side by side"), QIcon());
    TwoPageBut->setText(QStringLiteral("&2"));
    auto* pagesShown = new QButtonGroup(this);
    for (QToolButton* b : {OnePageBut, TwoPageBut}) {
        b->setCheckable(true);
        pagesShown->addButton(b);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(28, 28);
    }
    FitPageBut = toolButton(bar, "FitPageBut", QStringLiteral("Fit to Page"), fitIcon(false));
    FitWidthBut = toolButton(bar, "FitWidthBut", QStringLiteral("Fit to Width"), fitIcon(true));
    // The fit buttons are not grouped; layoutPanels checks and unchecks them from ZoomBox's
    // current entry.
    FitPageBut->setCheckable(true);
    FitWidthBut->setCheckable(true);
    BtnLastPage = toolButton(bar, "BtnLastPage", QStringLiteral("Go to First Page in Document"),
                             st->standardIcon(QStyle::SP_MediaSkipBackward));
    BtnPriorPage =
        toolButton(bar, "BtnPriorPage", QStringLiteral("Move to Previous Page in Document"),
                   st->standardIcon(QStyle::SP_MediaSeekBackward));
    NextPageSpeed =
        toolButton(bar, "NextPageSpeed", QStringLiteral("Advance to Next Page in Document"),
                   st->standardIcon(QStyle::SP_MediaSeekForward));
    LastPageSpeed = toolButton(bar, "LastPageSpeed", QStringLiteral("Go to Last Page in Document"),
                               st->standardIcon(QStyle::SP_MediaSkipForward));
    PageNumSpeed =
        toolButton(bar, "PageNumSpeed", QStringLiteral("Go to Page by Page Number"), goToIcon());
    CurPageLabel =
        infoLabel(bar, "CurPageLabel", QStringLiteral("Displays the Current Page of the Document"));
    CurPageLabel->setMinimumWidth(110);
    ZoomLabel = infoLabel(bar, "ZoomLabel",
                          QStringLiteral("Displays the Current Zoom Level (100% = normal)"));
    ZoomLabel->setMinimumWidth(60);
    ZoomBox = new QComboBox(bar);
    ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    ZoomBox->setAccessibleName(QStringLiteral("Zoom"));
    // The entries' order has to match the ZoomEntry enum, since their indices are used as entries
    // throughout.
    ZoomBox->addItems({QStringLiteral("Fit Page"), QStringLiteral("Fit Width"),
                       QStringLiteral("No Change"), QStringLiteral("25%"), QStringLiteral("50%"),
                       QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("125%"),
                       QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%"),
                       QStringLiteral("400%")});
    BtnPrint = toolButton(bar, "BtnPrint", QStringLiteral("Print the Current Document"),
                          glyph(Pic::Printer));
    BtnExit = toolButton(bar, "BtnExit", QStringLiteral("Close the Print Preview window"),
                         glyph(Pic::Door));

    const QList<QWidget*> order = {
        GridBut,      ZoomCursorBut, HandCursorBut, OnePageBut,    TwoPageBut,    FitPageBut,
        FitWidthBut,  BtnLastPage,   BtnPriorPage,  NextPageSpeed, LastPageSpeed, PageNumSpeed,
        CurPageLabel, ZoomLabel,     ZoomBox,       BtnPrint,      BtnExit};
    for (QWidget* w : order) {
        row->addWidget(w);
        // A gap of 10 px follows each group of the toolbar.
        if (w == HandCursorBut || w == FitWidthBut || w == PageNumSpeed || w == ZoomBox)
            row->addSpacing(10);
    }
    row->addStretch(1);

    ScrollBox1 = new QScrollArea(clientArea());
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // ContainPanel keeps the size layoutPanels gives it, and that size sets the scroll range.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ContainPanel = new QWidget;
    ContainPanel->setObjectName(QStringLiteral("ContainPanel"));
    ContainPanel->setAutoFillBackground(true);
    QPalette grey = ContainPanel->palette();
    grey.setColor(QPalette::Window, Qt::gray);
    ContainPanel->setPalette(grey);
    ScrollBox1->setWidget(ContainPanel);
    column->addWidget(ScrollBox1, 1);
    PagePanel = new QFrame(ContainPanel);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    PagePanel2 = new QFrame(ContainPanel);
    PagePanel2->setObjectName(QStringLiteral("PagePanel2"));
    PB1 = new PageBox(this, PagePanel);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB2 = new PageBox(this, PagePanel2);
    PB2->setObjectName(QStringLiteral("PB2"));
    // The second page frame stays hidden until two pages are shown.
    PagePanel2->hide();
    // Resizes of the viewport reach eventFilter, which re-fits the pages.
    ScrollBox1->viewport()->installEventFilter(this);

    connect(GridBut, &QToolButton::clicked, this, &TPreviewForm::GridButClick);
    connect(ZoomCursorBut, &QToolButton::clicked, this, &TPreviewForm::updateCursor);
    connect(HandCursorBut, &QToolButton::clicked, this, &TPreviewForm::updateCursor);
    connect(OnePageBut, &QToolButton::clicked, this, &TPreviewForm::OnePageButClick);
    connect(TwoPageBut, &QToolButton::clicked, this, &TPreviewForm::TwoPageButClick);
    connect(FitPageBut, &QToolButton::clicked, this, &TPreviewForm::FitPageButClick);
    connect(FitWidthBut, &QToolButton::clicked, this, &TPreviewForm::FitWidthButClick);
    connect(BtnLastPage, &QToolButton::clicked, this, &TPreviewForm::BtnLastPageClick);
    connect(BtnPriorPage, &QToolButton::clicked, this, &TPreviewForm::BtnPriorPageClick);
    connect(NextPageSpeed, &QToolButton::clicked, this, &TPreviewForm::NextPageSpeedClick);
    connect(LastPageSpeed, &QToolButton::clicked, this, &TPreviewForm::LastPageSpeedClick);
    connect(PageNumSpeed, &QToolButton::clicked, this, &TPreviewForm::PageNumSpeedClick);
    connect(BtnPrint, &QToolButton::clicked, this, &TPreviewForm::BtnPrintClick);
    connect(BtnExit, &QToolButton::clicked, this, &QDialog::accept);
    connect(ZoomBox, &QComboBox::currentIndexChanged, this, &TPreviewForm::ZoomBoxChange);
}

double TPreviewForm::screenDpiX() const
{
    return logicalDpiX();
}

double TPreviewForm::screenDpiY() const
{
    return logicalDpiY();
}

// The page size in inches: the paper's size in dots divided by the pages' resolution, e.g. 5100 by
// 6600 dots at 600 dpi gives 8.5 by 11.
QSizeF TPreviewForm::pageInches() const
{
    const TextPages& pages = m_preview->pages();
    const QSizeF paper = pages.paperSize();
    if (paper.isEmpty())
        return QSizeF(8.5, 11); // nothing laid out yet
    return QSizeF(paper.width() / pages.dpiX(), paper.height() / pages.dpiY());
}

double TPreviewForm::zoomOf(int entry) const
{
    const QSizeF page = pageInches();
    const double pageW = page.width(), pageH = page.height();
    const QSize client = ScrollBox1->viewport()->size();
    switch (entry) {
    case -1:
    case FitPage:
        // Fit Page fits only the height, leaving a 10 px margin above and below: a viewport 900 px
        // high at 96 dpi with an 11 inch page gives 880 / 96 / 11 ≈ 0.83. -1, when ZoomBox has no
        // current entry, is treated as Fit Page.
        return (client.height() - 20) / screenDpiY() / pageH;
    case FitWidth:
        return (client.width() - 20) / screenDpiX() / pageW;
    case NoChange:
        return m_zoom;
    case Z25:
        return 0.25;
    case Z50:
        return 0.5;
    case Z75:
        return 0.75;
    case Z100:
        return 1.0;
    case Z125:
        return 1.25;
    case Z150:
        return 1.5;
    case Z200:
        return 2.0;
    case Z300:
        return 3.0;
    case Z400:
        return 4.0;
    default:
        return 1.0;
    }
}

void TPreviewForm::selectEntry(int entry)
{
    // setCurrentIndex emits nothing when the index is unchanged, so the same entry is recomputed
    // by calling the handler directly, for example after switching between one and two pages.
    if (ZoomBox->currentIndex() == entry) {
        ZoomBoxChange();
        return;
    }
    ZoomBox->setCurrentIndex(entry); // runs ZoomBoxChange
}

void TPreviewForm::ZoomBoxChange()
{
    // The result is always kept within MinZoom and MaxZoom.
    m_zoom = std::clamp(zoomOf(ZoomBox->currentIndex()), MinZoom, MaxZoom);
    layoutPanels();
}

void TPreviewForm::layoutPanels()
{
    // Resizing ContainPanel can add or remove scroll bars and so resize the viewport; this flag
    // stops the resulting event from starting a second layout inside this one.
    if (m_laying)
        return;
    m_laying = true;
    const int entry = ZoomBox->currentIndex();
    FitPageBut->setChecked(entry == FitPage || entry == -1);
    FitWidthBut->setChecked(entry == FitWidth);
    // Two pages are kept only with Fit Page; any other entry falls back to one page.
    if (entry != FitPage && entry != -1)
        m_two = false;
    (m_two ? TwoPageBut : OnePageBut)->setChecked(true);

    const QSizeF page = pageInches();
    const double pageW = page.width(), pageH = page.height();
    // At 96 dpi, zoom 0.83 and an 8.5 by 11 inch page, each box is about 680 by 880 px.
    const int h = int(screenDpiY() * m_zoom * pageH);
    const int w = int(screenDpiX() * m_zoom * pageW);
    PagePanel->resize(w, h);
    PB1->setGeometry(0, 0, w, h);
    PagePanel2->resize(w, h);
    PB2->setGeometry(0, 0, w, h);
    PagePanel2->setVisible(m_two);
    // Each page takes its width plus a 20 px gap.
    const int total = w + 20 + (m_two ? w + 20 : 0);
    const QSize client = ScrollBox1->viewport()->size();
    // ContainPanel is at least the viewport's size less one pixel, so small pages are centred in
    // the view rather than in their own extent.
    const int cw = std::max(total, client.width() - 1);
    const int ch = std::max(h + 20, client.height() - 1);
    ContainPanel->resize(cw, ch);
    // When the pages are smaller than the view they are centred; otherwise they start 10 px from
    // the edge. One page 680 px wide in a panel 1279 wide: left = 639 - 340 = 299.
    const int top = h + 20 < ch ? ch / 2 - h / 2 : 10;
    const int left = total < cw ? cw / 2 - (total - 20) / 2 : 10;
    PagePanel->move(left, top);
    PagePanel2->move(left + w + 20, top);

    QLocale locale;
    // Group separators are switched on explicitly, so at the top zoom an English locale shows
    // "1,000%".
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    ZoomLabel->setText(locale.toString(m_zoom * 100, 'f', 0) + QLatin1Char('%'));
    PB1->update();
    PB2->update();
    m_laying = false;
}

void TPreviewForm::GridButClick()
{
    // Only a repaint is needed; paintPageBox reads the button's state itself.
    PB1->update();
    PB2->update();
}

void TPreviewForm::OnePageButClick()
{
    // Fit Page goes with the page count because layoutPanels keeps two pages only on that entry.
    m_two = false;
    selectEntry(FitPage);
}

void TPreviewForm::TwoPageButClick()
{
    m_two = true;
    selectEntry(FitPage);
}

void TPreviewForm::FitPageButClick()
{
    selectEntry(FitPage);
}

void TPreviewForm::FitWidthButClick()
{
    selectEntry(FitWidth);
}

void TPreviewForm::goToPage(int index)
{
    // Clamps to the pages there are: with 5 pages, 7 gives the last page (index 4) and -1 gives
    // the first; with no pages the index stays 0.
    m_page = std::clamp(index, 0, std::max(0, m_preview->PageCount() - 1));
    updateNavigation();
    PB1->update();
    PB2->update();
}

void TPreviewForm::updateNavigation()
{
    const int count = m_preview->PageCount();
    CurPageLabel->setText(QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(count));
    // Forward buttons work only when a later page exists, back buttons only past the first page,
    // and the page-number box only when there are at least two pages.
    NextPageSpeed->setEnabled(m_page + 1 < count);
    LastPageSpeed->setEnabled(m_page + 1 < count);
    BtnPriorPage->setEnabled(m_page > 0);
    BtnLastPage->setEnabled(m_page > 0);
    PageNumSpeed->setEnabled(count > 1);
}

void TPreviewForm::BtnLastPageClick()
{
    goToPage(0);
}

void TPreviewForm::BtnPriorPageClick()
{
    goToPage(m_page - 1);
}

void TPreviewForm::NextPageSpeedClick()
{
    goToPage(m_page + 1);
}

void TPreviewForm::LastPageSpeedClick()
{
    goToPage(m_preview->PageCount() - 1);
}

void TPreviewForm::PageNumSpeedClick()
{
    const int count = m_preview->PageCount();
    const std::optional<QString> typed = pageNumberInput(
        this, QStringLiteral("Enter page number from 1 to ") + QString::number(count));
    if (!typed)
        return;
    bool ok = false;
    // Read as a 64-bit number after trimming, so a very large number is reported as too many pages
    // rather than as not a number. " 3 " goes to index 2, and 0 or a negative number gets the
    // lower-bound message.
    const qlonglong n = typed->trimmed().toLongLong(&ok);
    if (!ok)
        msg::message(this, QStringLiteral("Must enter a valid number"));
    else if (n > count)
        msg::message(this, QStringLiteral("This document only has ") + QString::number(count) +
                               QStringLiteral(" pages!"));
    else if (n >= 1)
        goToPage(int(n) - 1);
    else
        msg::message(this, QStringLiteral("Cannot be less than page 1!"));
}

void TPreviewForm::BtnPrintClick()
{
    m_preview->PrintDialogPages(this);
}

void TPreviewForm::updateCursor()
{
    // The zoom tool's cursor is the magnifier glyph at 24 px, with its hot spot at (9, 9).
    const QCursor c = HandCursorBut->isChecked()
                          ? QCursor(Qt::PointingHandCursor)
                          : QCursor(glyph(Pic::Magnifier).pixmap(24, 24), 9, 9);
    PB1->setCursor(c);
    PB2->setCursor(c);
}

void TPreviewForm::paintPageBox(QWidget* box, QPaintEvent* e)
{
    QPainter p(box);
    p.fillRect(e->rect(), Qt::white);
    // The first box shows m_page and the second the page after it; the second stays blank white in
    // one-page mode and past the last page.
    const int page = box == PB1 ? m_page : m_page + 1;
    if (box == PB2 && (!m_two || page >= m_preview->PageCount()))
        return;
    const TextPages& pages = m_preview->pages();
    const QSizeF paper = pages.paperSize();
    if (paper.isEmpty() || box->width() <= 0 || box->height() <= 0)
        return;
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    // Scales the painter from box pixels to paper dots, so the page is drawn in its own units at
    // any zoom.
    const double sx = box->width() / paper.width(), sy = box->height() / paper.height();
    p.scale(sx, sy);
    const QRectF clip(e->rect().x() / sx, e->rect().y() / sy, e->rect().width() / sx,
                      e->rect().height() / sy);
    // The exposed rectangle is turned into paper units and widened by a dot on each side, so
    // rounding cannot leave an edge undrawn.
    m_preview->paintPage(&p, page, clip.adjusted(-1, -1, 1, 1));
    if (GridBut->isChecked()) {
        QPen pen(QColor(211, 211, 211));
        // A cosmetic pen stays 1 px wide despite the scaling.
        pen.setCosmetic(true);
        p.setPen(pen);
        // One line every inch: paper 5100 dots wide at 600 dpi gets lines at 600 through 4800,
        // which makes eight.
        for (double x = pages.dpiX(); x < paper.width(); x += pages.dpiX())
            p.drawLine(QPointF(x, 0), QPointF(x, paper.height()));
        for (double y = pages.dpiY(); y < paper.height(); y += pages.dpiY())
            p.drawLine(QPointF(0, y), QPointF(paper.width(), y));
    }
}

void TPreviewForm::pageBoxPress(QWidget* box, QMouseEvent* e)
{
    QScrollBar* hs = ScrollBox1->horizontalScrollBar();
    QScrollBar* vs = ScrollBox1->verticalScrollBar();
    if (HandCursorBut->isChecked()) {
        // The hand tool records where the drag started, in global coordinates, and the scroll
        // position at that moment; pageBoxMove scrolls relative to both.
        m_dragging = true;
        m_pressAt = e->globalPosition().toPoint();
        m_pressScroll = QPoint(hs->value(), vs->value());
        return;
    }
    double factor = 0;
    if (e->button() == Qt::LeftButton)
        factor = 1.5;
    else if (e->button() == Qt::RightButton)
        factor = 2.0 / 3.0;
    else
        return;
    const QPointF at = e->position();
    const QSize old = box->size();
    m_zoom = std::clamp(m_zoom * factor, MinZoom, MaxZoom);
    // No Change makes zoomOf return m_zoom, so the layout uses the new zoom and the fit buttons
    // are unchecked.
    selectEntry(NoChange);
    // The clicked point to the middle of the view.
    const QSize now = box->size();
    const QPoint panel = box->parentWidget()->pos();
    // Scales the click point by the box's growth: (100, 200) on a 680 by 880 box becomes (150,
    // 300) at 1.5 times, and the frame's offset inside ContainPanel is then added. max(1, …)
    // avoids dividing by zero on an empty box.
    const int x = int(at.x() * now.width() / std::max(1, old.width())) + panel.x();
    const int y = int(at.y() * now.height() / std::max(1, old.height())) + panel.y();
    hs->setValue(x - ScrollBox1->viewport()->width() / 2);
    vs->setValue(y - ScrollBox1->viewport()->height() / 2);
}

void TPreviewForm::pageBoxMove(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    const QPoint now = e->globalPosition().toPoint();
    // Dragging right lowers the scroll value, so the page follows the mouse. Global positions are
    // used because the box itself moves under the cursor as the view scrolls.
    ScrollBox1->horizontalScrollBar()->setValue(m_pressScroll.x() + m_pressAt.x() - now.x());
    ScrollBox1->verticalScrollBar()->setValue(m_pressScroll.y() + m_pressAt.y() - now.y());
}

void TPreviewForm::pageBoxRelease()
{
    // Any button's release ends a drag.
    m_dragging = false;
}

void TPreviewForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    // Every showing starts at the first page.
    goToPage(0);
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // When the viewport is resized, the zoom of the current entry is recomputed: the fit entries
    // follow the new size, and fixed zooms are only laid out and centred again.
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize && !m_laying) {
        m_zoom = std::clamp(zoomOf(ZoomBox->currentIndex()), MinZoom, MaxZoom);
        layoutPanels();
    }
    return TGradientForm::eventFilter(watched, event);
}

} // namespace vumo
