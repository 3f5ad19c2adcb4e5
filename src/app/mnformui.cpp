#include "app/mnformui.h"

#include "words/vumorichedit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace vumo
{

namespace
{

// Pictures that the style has no standard icon for, painted once at start-up.
enum class Pic {
    Printer,
    Envelope,
    Fax,
    Magnifier,
    Person,
    Note,
    Pencil,
    Globe,
    Clock,
    Checklist,
    YearGrid,
    Key,
    Lock,
    OpenLock,
    Clipboard,
    Gear,
    Door,
    Chip,
    Letter,
    Spell,
    FontA,
    Money,
    Convert,
    Zip,
    Undo,
    Plug,
    Network,
};

// A small badge in the lower right corner that tells apart the add, delete and direction
// variants of one picture.
enum class Mark { None, Plus, Cross, Left, Right, Down };

constexpr int kPicSize = 32;
const QColor kInk(60, 60, 60);

void drawMark(QPainter& p, Mark mark)
{
    if (mark == Mark::None)
        return;
    const QRectF badge(17, 17, 14, 14);
    QColor fill(40, 90, 190);
    if (mark == Mark::Plus)
        fill = QColor(40, 150, 60);
    else if (mark == Mark::Cross)
        fill = QColor(200, 40, 40);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(fill);
    p.drawEllipse(badge);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal x = badge.center().x();
    const qreal y = badge.center().y();
    switch (mark) {
    case Mark::Plus:
        p.drawLine(QPointF(x - 4, y), QPointF(x + 4, y));
        p.drawLine(QPointF(x, y - 4), QPointF(x, y + 4));
        break;
    case Mark::Cross:
        p.drawLine(QPointF(x - 3, y - 3), QPointF(x + 3, y + 3));
        p.drawLine(QPointF(x - 3, y + 3), QPointF(x + 3, y - 3));
        break;
    case Mark::Left:
        p.drawPolyline(QPolygonF({QPointF(x + 4, y), QPointF(x - 4, y)}));
        p.drawPolyline(
            QPolygonF({QPointF(x - 1, y - 3), QPointF(x - 4, y), QPointF(x - 1, y + 3)}));
        break;
    case Mark::Right:
        p.drawPolyline(QPolygonF({QPointF(x - 4, y), QPointF(x + 4, y)}));
        p.drawPolyline(
            QPolygonF({QPointF(x + 1, y - 3), QPointF(x + 4, y), QPointF(x + 1, y + 3)}));
        break;
    case Mark::Down:
        p.drawPolyline(QPolygonF({QPointF(x, y - 4), QPointF(x, y + 4)}));
        p.drawPolyline(
            QPolygonF({QPointF(x - 3, y + 1), QPointF(x, y + 4), QPointF(x + 3, y + 1)}));
        break;
    case Mark::None:
        break;
    }
}

void drawPage(QPainter& p, const QRectF& r, int lines)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(120, 120, 140), 1));
    for (int i = 0; i < lines; ++i) {
        const qreal y = r.top() + 4 + i * 3.5;
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

void drawText(QPainter& p, const QRectF& r, const QString& text, int pixelSize, const QColor& c,
              bool serif = false)
{
    QFont f(serif ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"));
    f.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void drawPic(QPainter& p, Pic pic)
{
    const QPen outline(kInk, 1.5);
    switch (pic) {
    case Pic::Printer:
        drawPage(p, QRectF(9, 3, 14, 10), 0);
        p.setPen(outline);
        p.setBrush(QColor(150, 150, 165));
        p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2);
        drawPage(p, QRectF(9, 19, 14, 10), 2);
        break;
    case Pic::Envelope:
        p.setPen(outline);
        p.setBrush(QColor(255, 248, 210));
        p.drawRect(QRectF(3, 7, 26, 18));
        p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(16, 17), QPointF(29, 7)}));
        break;
    case Pic::Fax:
        drawPage(p, QRectF(13, 2, 14, 13), 2);
        p.setPen(outline);
        p.setBrush(QColor(120, 120, 135));
        p.drawRoundedRect(QRectF(8, 13, 22, 15), 2, 2);
        p.setBrush(QColor(40, 40, 40));
        p.drawRoundedRect(QRectF(2, 9, 6, 20), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(13 + col * 5, 18 + row * 4, 3, 2));
        break;
    case Pic::Magnifier:
        p.setPen(QPen(QColor(120, 80, 40), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(QColor(30, 80, 170), 3));
        p.setBrush(QColor(190, 220, 250, 200));
        p.drawEllipse(QRectF(4, 4, 17, 17));
        break;
    case Pic::Person:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 110, 190));
        p.drawEllipse(QRectF(10, 3, 11, 11));
        p.drawRoundedRect(QRectF(5, 15, 21, 15), 7, 7);
        break;
    case Pic::Note:
        p.setPen(outline);
        p.setBrush(QColor(255, 235, 120));
        p.drawPolygon(QPolygonF(
            {QPointF(5, 3), QPointF(21, 3), QPointF(27, 9), QPointF(27, 29), QPointF(5, 29)}));
        p.setPen(QPen(QColor(150, 120, 40), 1));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(8, 11 + i * 4), QPointF(24, 11 + i * 4));
        break;
    case Pic::Pencil:
        p.save();
        p.translate(16, 16);
        p.rotate(45);
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(250, 200, 50));
        p.drawRect(QRectF(-3.5, -12, 7, 18));
        p.setBrush(QColor(240, 150, 160));
        p.drawRect(QRectF(-3.5, -15, 7, 3));
        p.setBrush(QColor(230, 200, 160));
        p.drawPolygon(QPolygonF({QPointF(-3.5, 6), QPointF(3.5, 6), QPointF(0, 13)}));
        p.restore();
        break;
    case Pic::Globe:
        p.setPen(QPen(QColor(30, 90, 160), 1.5));
        p.setBrush(QColor(150, 200, 240));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(10, 3, 12, 26));
        p.drawLine(QPointF(16, 3), QPointF(16, 29));
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
        p.drawLine(QPointF(6, 9.5), QPointF(26, 9.5));
        p.drawLine(QPointF(6, 22.5), QPointF(26, 22.5));
        break;
    case Pic::Clock:
        p.setPen(QPen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(16, 7));
        p.drawLine(QPointF(16, 16), QPointF(22, 16));
        break;
    case Pic::Checklist:
        drawPage(p, QRectF(5, 3, 22, 26), 0);
        for (int i = 0; i < 3; ++i) {
            const qreal y = 7 + i * 7;
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(8, y, 5, 5));
            p.drawLine(QPointF(15, y + 2.5), QPointF(24, y + 2.5));
            if (i < 2) {
                p.setPen(QPen(QColor(30, 140, 50), 1.8));
                p.drawPolyline(
                    QPolygonF({QPointF(8, y + 2), QPointF(10, y + 5), QPointF(14, y - 1)}));
            }
        }
        break;
    case Pic::YearGrid:
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 26, 23));
        p.setBrush(QColor(200, 50, 50));
        p.drawRect(QRectF(3, 5, 26, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 90, 110));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(6 + col * 6, 14 + row * 5, 3, 3));
        break;
    case Pic::Key:
        p.setPen(QPen(QColor(170, 120, 20), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 9, 12, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(215, 165, 40));
        p.drawRect(QRectF(14, 13.5, 15, 3.5));
        p.drawRect(QRectF(22, 16, 3, 6));
        p.drawRect(QRectF(26, 16, 3, 4));
        break;
    case Pic::Lock:
    case Pic::OpenLock: {
        const bool open = pic == Pic::OpenLock;
        p.setPen(QPen(QColor(110, 110, 120), 3));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(open ? 15 : 10, open ? 2 : 4, 12, 16), 0, 180 * 16);
        if (!open)
            p.drawLine(QPointF(10, 12), QPointF(10, 15));
        p.drawLine(QPointF(open ? 27 : 22, 12), QPointF(open ? 27 : 22, 15));
        p.setPen(outline);
        p.setBrush(QColor(215, 165, 40));
        p.drawRoundedRect(QRectF(open ? 4 : 6, 14, 20, 15), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QRectF(open ? 12 : 14, 18, 4, 4));
        p.drawRect(QRectF(open ? 13 : 15, 21, 2, 5));
        break;
    }
    case Pic::Clipboard:
        p.setPen(outline);
        p.setBrush(QColor(170, 120, 70));
        p.drawRoundedRect(QRectF(5, 5, 22, 25), 2, 2);
        drawPage(p, QRectF(8, 9, 16, 18), 4);
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(180, 180, 190));
        p.drawRoundedRect(QRectF(11, 2, 10, 6), 2, 2);
        break;
    case Pic::Gear:
        p.save();
        p.translate(16, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 115, 130));
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-3, -15, 6, 7));
            p.rotate(45);
        }
        p.drawEllipse(QRectF(-10.5, -10.5, 21, 21));
        p.setBrush(QColor(235, 235, 240));
        p.drawEllipse(QRectF(-4, -4, 8, 8));
        p.restore();
        break;
    case Pic::Door:
        p.setPen(outline);
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(4, 3, 14, 26));
        p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(13, 16), QPointF(28, 16));
        p.drawPolyline(QPolygonF({QPointF(23, 11), QPointF(28, 16), QPointF(23, 21)}));
        break;
    case Pic::Chip:
        p.setPen(QPen(QColor(150, 150, 150), 2));
        for (int i = 0; i < 4; ++i) {
            const qreal t = 9.5 + i * 4.3;
            p.drawLine(QPointF(t, 3), QPointF(t, 29));
            p.drawLine(QPointF(3, t), QPointF(29, t));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 45, 55));
        p.drawRect(QRectF(7, 7, 18, 18));
        break;
    case Pic::Letter:
        drawPage(p, QRectF(6, 3, 20, 26), 5);
        p.setPen(QPen(QColor(30, 60, 160), 1.5));
        p.setBrush(Qt::NoBrush);
        {
            QPainterPath sign;
            sign.moveTo(9, 26);
            sign.cubicTo(12, 20, 14, 30, 17, 24);
            p.drawPath(sign);
        }
        break;
    case Pic::Spell:
        drawText(p, QRectF(0, 1, 32, 16), QStringLiteral("abc"), 12, QColor(30, 60, 160));
        p.setPen(QPen(QColor(30, 140, 50), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(8, 22), QPointF(14, 28), QPointF(25, 16)}));
        break;
    case Pic::FontA:
        drawText(p, QRectF(0, 0, 32, 32), QStringLiteral("A"), 26, QColor(30, 50, 140), true);
        break;
    case Pic::Money:
        drawText(p, QRectF(0, 0, 32, 32), QStringLiteral("$"), 26, QColor(30, 130, 50));
        break;
    case Pic::Convert:
        p.setPen(QPen(QColor(30, 80, 170), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(4, 10), QPointF(27, 10));
        p.drawPolyline(QPolygonF({QPointF(22, 5), QPointF(27, 10), QPointF(22, 15)}));
        p.setPen(QPen(QColor(200, 60, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(28, 22), QPointF(5, 22));
        p.drawPolyline(QPolygonF({QPointF(10, 17), QPointF(5, 22), QPointF(10, 27)}));
        break;
    case Pic::Zip:
        drawPage(p, QRectF(6, 3, 20, 26), 0);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        for (int i = 0; i < 6; ++i)
            p.drawRect(QRectF(i % 2 ? 16 : 13, 5 + i * 3, 3, 2));
        p.setBrush(QColor(215, 165, 40));
        p.drawRoundedRect(QRectF(12, 22, 8, 6), 1.5, 1.5);
        break;
    case Pic::Undo: {
        p.setPen(QPen(QColor(30, 80, 170), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(22, 27);
        arc.cubicTo(32, 18, 24, 6, 10, 10);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 80, 170));
        p.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(12, 3), QPointF(13, 17)}));
        break;
    }
    case Pic::Plug: {
        p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath cable;
        cable.moveTo(16, 20);
        cable.cubicTo(16, 30, 4, 24, 4, 30);
        p.drawPath(cable);
        p.setPen(QPen(QColor(150, 150, 160), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 2), QPointF(11, 8));
        p.drawLine(QPointF(21, 2), QPointF(21, 8));
        p.setPen(outline);
        p.setBrush(QColor(40, 110, 200));
        p.drawRoundedRect(QRectF(7, 8, 18, 13), 3, 3);
        break;
    }
    case Pic::Network:
        p.setPen(QPen(QColor(30, 140, 50), 2.5));
        p.drawLine(QPointF(9, 14), QPointF(9, 23));
        p.drawLine(QPointF(23, 14), QPointF(23, 23));
        p.drawLine(QPointF(9, 23), QPointF(23, 23));
        p.setPen(QPen(kInk, 1.2));
        for (const qreal x : {2.0, 16.0}) {
            p.setBrush(QColor(90, 95, 110));
            p.drawRect(QRectF(x, 3, 14, 11));
            p.setBrush(QColor(150, 200, 240));
            p.drawRect(QRectF(x + 2, 5, 10, 7));
        }
        p.setBrush(QColor(90, 95, 110));
        p.drawRect(QRectF(12, 21, 8, 6));
        break;
    }
}

// Makes its picture the first time it is shown, so the buttons of tabs that are never
// opened cost nothing at start-up.
class LazyIconEngine : public QIconEngine
{
public:
    LazyIconEngine(std::function<QIcon()> make, QSize nominal)
        : m_make(std::move(make)), m_nominal(nominal)
    {
    }

    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(p, r, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return m_nominal.isValid() ? m_nominal.boundedTo(size) : size;
    }

    QIconEngine* clone() const override { return new LazyIconEngine(m_make, m_nominal); }

private:
    QIcon& icon()
    {
        if (m_icon.isNull())
            m_icon = m_make();
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QSize m_nominal;
    QIcon m_icon;
};

QIcon painted(Pic pic, Mark mark = Mark::None)
{
    return QIcon(new LazyIconEngine(
        [pic, mark] {
            QPixmap pm(kPicSize, kPicSize);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            drawPic(p, pic);
            drawMark(p, mark);
            p.end();
            return QIcon(pm);
        },
        QSize(kPicSize, kPicSize)));
}

QIcon standard(QWidget*, QStyle::StandardPixmap sp)
{
    return QIcon(
        new LazyIconEngine([sp] { return QApplication::style()->standardIcon(sp); }, QSize()));
}

// A picture-only command: the hint is all the text it has, so it also names the button for
// screen readers.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setEnabled(false);
    return b;
}

QPushButton* captionButton(QWidget* parent, const char* name, const QString& caption,
                           const QIcon& icon)
{
    auto* b = new QPushButton(icon, caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setEnabled(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setEnabled(false);
    return c;
}

QComboBox* dropDown(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setEnabled(false);
    return c;
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEnabled(false);
    return e;
}

// A read-only grid of records, one selected row at a time.
QTableView* grid(QWidget* parent, const char* name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setEnabled(false);
    return g;
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

// A row layout for a button panel.
QHBoxLayout* panelRow(QFrame* panel)
{
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    return row;
}

void addSeparator(QBoxLayout* row, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addSpacing(4);
    row->addWidget(line);
    row->addSpacing(4);
}

QWidget* tabPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    return page;
}

QVBoxLayout* pageColumn(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    return column;
}

// Letter tabs as narrow as their one letter, so that all 26 fit across the page. The style
// reserves more padding than such a tab has, so the letter is drawn here.
class LetterTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // The bar lays itself out again for every tab added, asking every tab each time:
    // remember the answer per letter.
    QSize tabSizeHint(int index) const override
    {
        const QString key = tabText(index);
        auto it = m_hints.constFind(key);
        if (it != m_hints.constEnd())
            return *it;
        const QSize natural = QTabBar::tabSizeHint(index);
        const int width = fontMetrics().horizontalAdvance(QStringLiteral("W")) + 12;
        const QSize hint(qMin(natural.width(), qMax(width, 22)), natural.height());
        m_hints.insert(key, hint);
        return hint;
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_hints.clear();
        QTabBar::changeEvent(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            const QString letter = tab.text;
            tab.text.clear();
            p.drawControl(QStyle::CE_TabBarTabShape, tab);
            p.drawItemText(tab.rect, Qt::AlignCenter, tab.palette, isEnabled(), letter,
                           QPalette::WindowText);
        }
    }

private:
    mutable QHash<QString, QSize> m_hints;
};

// A fixed-width status section, wide enough for the longest text it will show.
QLabel* statusSection(QStatusBar* bar, const char* name, const QString& text, int width,
                      const QString& widest)
{
    auto* l = label(bar, name, text);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setFixedWidth(qMax(width, l->fontMetrics().horizontalAdvance(widest) + 14));
    bar->addWidget(l);
    return l;
}

void setupTopPanel(MnFormUi& ui, QWidget* client)
{
    ui.MnPanel = panel(client, "MnPanel");
    auto* row = panelRow(ui.MnPanel);
    ui.MnBtnSetup =
        speedButton(ui.MnPanel, "MnBtnSetup", QStringLiteral("Setup"), painted(Pic::Gear));
    ui.MnBtnHelp = speedButton(ui.MnPanel, "MnBtnHelp", QStringLiteral("Help"),
                               standard(client, QStyle::SP_DialogHelpButton));
    ui.MnBtnAbout = speedButton(ui.MnPanel, "MnBtnAbout", QStringLiteral("About Vumo Office..."),
                                standard(client, QStyle::SP_MessageBoxInformation));
    ui.MnBtnExit = speedButton(ui.MnPanel, "MnBtnExit", QStringLiteral("Exit Vumo Office "),
                               painted(Pic::Door));
    ui.BtnNetConnect = speedButton(ui.MnPanel, "BtnNetConnect",
                                   QStringLiteral("Connect to Internet"), painted(Pic::Plug));
    for (QToolButton* b : {ui.MnBtnSetup, ui.MnBtnHelp, ui.MnBtnAbout, ui.MnBtnExit}) {
        b->setEnabled(true);
        row->addWidget(b);
    }
    addSeparator(row, ui.MnPanel);
    row->addWidget(ui.BtnNetConnect);
    row->addStretch(1);
    ui.MnComboBoxLang =
        dropDown(ui.MnPanel, "MnComboBoxLang",
                 {QStringLiteral("Dutch"), QStringLiteral("English"), QStringLiteral("French"),
                  QStringLiteral("German"), QStringLiteral("Italian"), QStringLiteral("Norwegian"),
                  QStringLiteral("Spanish"), QStringLiteral("Swedish")});
    row->addWidget(ui.MnComboBoxLang);
}

void setupWords(MnFormUi& ui)
{
    ui.WpTabSheet = tabPage("WpTabSheet");
    QWidget* page = ui.WpTabSheet;
    auto* column = pageColumn(page);

    ui.PnlWpBtns = panel(page, "PnlWpBtns");
    QFrame* pnl = ui.PnlWpBtns;
    auto* row = panelRow(pnl);
    ui.WpBtnFileNew = speedButton(pnl, "WpBtnFileNew", QStringLiteral("New document"),
                                  standard(page, QStyle::SP_FileIcon));
    ui.WpBtnStartLtr = speedButton(pnl, "WpBtnStartLtr", QStringLiteral("Start a new letter"),
                                   painted(Pic::Letter));
    ui.WpBtnFileOpen =
        speedButton(pnl, "WpBtnFileOpen", QStringLiteral("Open an existing document"),
                    standard(page, QStyle::SP_DialogOpenButton));
    ui.WpBtnFileSave = speedButton(pnl, "WpBtnFileSave", QStringLiteral("Save this document"),
                                   standard(page, QStyle::SP_DialogSaveButton));
    ui.WpBtnFileClose = speedButton(pnl, "WpBtnFileClose", QStringLiteral("Close this document"),
                                    standard(page, QStyle::SP_DialogCloseButton));
    ui.BtnPrtPrev = speedButton(pnl, "BtnPrtPrev", QStringLiteral("Print Preview"),
                                standard(page, QStyle::SP_FileDialogContentsView));
    ui.WpBtnFilePrint = speedButton(pnl, "WpBtnFilePrint", QStringLiteral("Print this document"),
                                    painted(Pic::Printer));
    ui.WpBtnFileEmail = speedButton(pnl, "WpBtnFileEmail", QStringLiteral("Email this document"),
                                    painted(Pic::Envelope));
    ui.BtnPgpEmail = speedButton(
        pnl, "BtnPgpEmail", QStringLiteral("Use PGP and email this document"), painted(Pic::Lock));
    ui.WpBtnFax =
        speedButton(pnl, "WpBtnFax", QStringLiteral("Fax this document"), painted(Pic::Fax));
    ui.WpBtnReplace = speedButton(pnl, "WpBtnReplace", QStringLiteral("Search / Replace"),
                                  painted(Pic::Magnifier));
    ui.WpBtnUndo = speedButton(pnl, "WpBtnUndo", QStringLiteral("Undo"), painted(Pic::Undo));
    ui.WpBtnSpellCk =
        speedButton(pnl, "WpBtnSpellCk", QStringLiteral("Spell Check"), painted(Pic::Spell));
    ui.WpBtnFont =
        speedButton(pnl, "WpBtnFont", QStringLiteral("Fonts & Attributes"), painted(Pic::FontA));
    // Grouped as the user works: files, output, editing, then the format of the file.
    for (QToolButton* b :
         {ui.WpBtnFileNew, ui.WpBtnStartLtr, ui.WpBtnFileOpen, ui.WpBtnFileSave, ui.WpBtnFileClose})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b :
         {ui.BtnPrtPrev, ui.WpBtnFilePrint, ui.WpBtnFileEmail, ui.BtnPgpEmail, ui.WpBtnFax})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {ui.WpBtnReplace, ui.WpBtnUndo, ui.WpBtnSpellCk, ui.WpBtnFont})
        row->addWidget(b);
    addSeparator(row, pnl);
    ui.CkBoxText = checkBox(pnl, "CkBoxText", QStringLiteral("text"));
    ui.CkBoxText->setToolTip(QStringLiteral("plain ASCII file"));
    row->addWidget(ui.CkBoxText);
    row->addStretch(1);
    column->addWidget(pnl);

    ui.PageControl1 = new QTabWidget(page);
    ui.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ui.TabSheet1 = tabPage("TabSheet1");
    auto* sheet = new QVBoxLayout(ui.TabSheet1);
    sheet->setContentsMargins(0, 0, 0, 0);
    ui.RichEdit = new TvumoRichEdit(ui.TabSheet1);
    ui.RichEdit->setObjectName(QStringLiteral("RichEdit"));
    sheet->addWidget(ui.RichEdit);
    ui.PageControl1->addTab(ui.TabSheet1, QStringLiteral("[Untitled]"));
    column->addWidget(ui.PageControl1, 1);

    ui.WpStatusBar = new QStatusBar(page);
    ui.WpStatusBar->setObjectName(QStringLiteral("WpStatusBar"));
    ui.WpStatusBar->setSizeGripEnabled(false);
    QStatusBar* bar = ui.WpStatusBar;
    ui.WpStatFont = statusSection(bar, "WpStatFont", QStringLiteral("Times New Roman"), 150,
                                  QStringLiteral("Times New Roman"));
    ui.WpStatPos = statusSection(bar, "WpStatPos", QStringLiteral("Line 1 Col 1"), 120,
                                 QStringLiteral("Line 00000  Col 0000"));
    ui.WpStatNum =
        statusSection(bar, "WpStatNum", QStringLiteral("NUM"), 40, QStringLiteral("nonum"));
    ui.WpStatCaps =
        statusSection(bar, "WpStatCaps", QStringLiteral("caps"), 40, QStringLiteral("CAPS"));
    ui.WpStatIns =
        statusSection(bar, "WpStatIns", QStringLiteral("Insert"), 60, QStringLiteral("OverWrite"));
    ui.WpStatDate = statusSection(bar, "WpStatDate", QStringLiteral("September 30, 2000"), 110,
                                  QStringLiteral("September 30, 2000"));
    column->addWidget(bar);
}

void setupContacts(MnFormUi& ui)
{
    ui.CbTabSheet = tabPage("CbTabSheet");
    QWidget* page = ui.CbTabSheet;
    auto* column = pageColumn(page);

    ui.CbPanel = panel(page, "CbPanel");
    QFrame* pnl = ui.CbPanel;
    auto* row = panelRow(pnl);
    ui.CbLabelContacts = label(pnl, "CbLabelContacts", QStringLiteral("Contacts"));
    ui.CbBtnAdd = speedButton(pnl, "CbBtnAdd", QStringLiteral("Add a new Contact"),
                              painted(Pic::Person, Mark::Plus));
    ui.CbBtnDelete = speedButton(pnl, "CbBtnDelete", QStringLiteral("Delete a Contact entry"),
                                 painted(Pic::Person, Mark::Cross));
    ui.CbBtnEdit =
        speedButton(pnl, "CbBtnEdit", QStringLiteral("Edit this Contact"), painted(Pic::Pencil));
    ui.CbBtnPhone = speedButton(pnl, "CbBtnPhone", QStringLiteral("Dial this phone number"), {});
    ui.CbBtnPrint = speedButton(pnl, "CbBtnPrint", QStringLiteral("Print a list of Contacts"), {});
    ui.CbLabelNotes = label(pnl, "CbLabelNotes", QStringLiteral("Notes"));
    ui.CbBtnAddNote =
        speedButton(pnl, "CbBtnAddNote", QStringLiteral("Add a new Note for this Contact"),
                    painted(Pic::Note, Mark::Plus));
    ui.CbBtnNoteDelete = speedButton(pnl, "CbBtnNoteDelete", QStringLiteral("Delete this Note"),
                                     painted(Pic::Note, Mark::Cross));
    ui.BtnNoteEdit = speedButton(pnl, "BtnNoteEdit", QStringLiteral("Edit this note"), {});
    ui.BtnCoPhoneCodes = speedButton(pnl, "BtnCoPhoneCodes", QStringLiteral("Country Phone Codes"),
                                     painted(Pic::Globe));
    row->addWidget(ui.CbLabelContacts);
    row->addSpacing(4);
    for (QToolButton* b : {ui.CbBtnAdd, ui.CbBtnDelete, ui.CbBtnEdit, ui.CbBtnPhone, ui.CbBtnPrint})
        row->addWidget(b);
    addSeparator(row, pnl);
    row->addWidget(ui.CbLabelNotes);
    row->addSpacing(4);
    for (QToolButton* b : {ui.CbBtnAddNote, ui.CbBtnNoteDelete, ui.BtnNoteEdit})
        row->addWidget(b);
    addSeparator(row, pnl);
    row->addWidget(ui.BtnCoPhoneCodes);
    row->addStretch(1);
    column->addWidget(pnl);

    auto* split = new QSplitter(Qt::Vertical, page);
    split->setChildrenCollapsible(false);
    auto* top = new QWidget(split);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(0);
    auto* tabs = new LetterTabBar(top);
    ui.TabCtlContacts = tabs;
    tabs->setObjectName(QStringLiteral("TabCtlContacts"));
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    for (char c = 'A'; c <= 'Z'; ++c)
        tabs->addTab(QString(QLatin1Char(c)));
    tabs->setEnabled(false);
    topColumn->addWidget(tabs);

    auto* grids = new QSplitter(Qt::Horizontal, top);
    grids->setChildrenCollapsible(false);
    ui.CbDBGridContacts = grid(grids, "CbDBGridContacts");
    ui.CbVertGrid = grid(grids, "CbVertGrid");
    // One record as a column: the field titles are the row headers.
    ui.CbVertGrid->verticalHeader()->show();
    ui.CbVertGrid->horizontalHeader()->hide();
    ui.CbVertGrid->setSelectionMode(QAbstractItemView::NoSelection);
    grids->addWidget(ui.CbDBGridContacts);
    grids->addWidget(ui.CbVertGrid);
    grids->setStretchFactor(0, 1);
    grids->setStretchFactor(1, 1);
    topColumn->addWidget(grids, 1);

    ui.CbDBGridNotes = grid(split, "CbDBGridNotes");
    split->addWidget(top);
    split->addWidget(ui.CbDBGridNotes);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    column->addWidget(split, 1);
}

void setupCalendar(MnFormUi& ui)
{
    ui.ClTabSheet = tabPage("ClTabSheet");
    QWidget* page = ui.ClTabSheet;
    auto* column = pageColumn(page);

    ui.ClPanel1 = panel(page, "ClPanel1");
    QFrame* pnl = ui.ClPanel1;
    auto* row = panelRow(pnl);
    ui.ClBtnTaskAdd = speedButton(pnl, "ClBtnTaskAdd", QStringLiteral("Add a Task"),
                                  painted(Pic::Checklist, Mark::Plus));
    ui.ClBtnTaskDelete = speedButton(pnl, "ClBtnTaskDelete", QStringLiteral("Delete a Task"),
                                     painted(Pic::Checklist, Mark::Cross));
    ui.ClBtnApptAdd = speedButton(pnl, "ClBtnApptAdd", QStringLiteral("Add an Appointment"),
                                  painted(Pic::Clock, Mark::Plus));
    ui.ClBtnApptDelete =
        speedButton(pnl, "ClBtnApptDelete", QStringLiteral("Delete this Appointment"),
                    painted(Pic::Clock, Mark::Cross));
    ui.ClBtnPrint =
        speedButton(pnl, "ClBtnPrint", QStringLiteral("Print tasks and appointments"), {});
    ui.BtnYearCal = speedButton(pnl, "BtnYearCal", QStringLiteral("View Yearly Calendar"),
                                painted(Pic::YearGrid));
    ui.ClCheckBoxSearch = checkBox(pnl, "ClCheckBoxSearch", QStringLiteral("Search for:"));
    ui.ClEditSearch = lineEdit(pnl, "ClEditSearch");
    ui.ClBtnSearch =
        speedButton(pnl, "ClBtnSearch", QStringLiteral("Begin search"), painted(Pic::Magnifier));
    for (QToolButton* b : {ui.ClBtnTaskAdd, ui.ClBtnTaskDelete})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {ui.ClBtnApptAdd, ui.ClBtnApptDelete})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {ui.ClBtnPrint, ui.BtnYearCal})
        row->addWidget(b);
    addSeparator(row, pnl);
    row->addWidget(ui.ClCheckBoxSearch);
    row->addWidget(ui.ClEditSearch, 1);
    row->addWidget(ui.ClBtnSearch);
    row->addStretch(1);
    column->addWidget(pnl);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    auto* left = new QVBoxLayout;
    ui.ClCalendar = new QCalendarWidget(page);
    ui.ClCalendar->setObjectName(QStringLiteral("ClCalendar"));
    ui.ClCalendar->setFirstDayOfWeek(Qt::Sunday);
    ui.ClCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    ui.ClCalendar->setMinimumSize(250, 190);
    // The month and year lists with their arrows below do the navigating.
    ui.ClCalendar->setNavigationBarVisible(false);
    QPalette infoBk = ui.ClCalendar->palette();
    infoBk.setColor(QPalette::Base, infoBk.color(QPalette::ToolTipBase));
    ui.ClCalendar->setPalette(infoBk);
    ui.ClCalendar->setEnabled(false);
    left->addWidget(ui.ClCalendar);

    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(2);
    ui.ClBtnMonthDown = speedButton(page, "ClBtnMonthDown", QStringLiteral("Previous month"),
                                    standard(page, QStyle::SP_ArrowLeft));
    ui.ClComboBoxMonth = dropDown(
        page, "ClComboBoxMonth",
        {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
         QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
         QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
         QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")});
    ui.ClBtnMonthUp = speedButton(page, "ClBtnMonthUp", QStringLiteral("Next month"),
                                  standard(page, QStyle::SP_ArrowRight));
    ui.ClBtnYearDown = speedButton(page, "ClBtnYearDown", QStringLiteral("Previous year"),
                                   standard(page, QStyle::SP_ArrowLeft));
    QStringList years;
    for (int year = 1998; year <= 2099; ++year)
        years << QString::number(year);
    ui.ClComboBoxYear = dropDown(page, "ClComboBoxYear", years);
    ui.ClBtnYearUp = speedButton(page, "ClBtnYearUp", QStringLiteral("Next year"),
                                 standard(page, QStyle::SP_ArrowRight));
    for (QToolButton* b : {ui.ClBtnMonthDown, ui.ClBtnMonthUp, ui.ClBtnYearDown, ui.ClBtnYearUp})
        b->setIconSize(QSize(16, 16));
    lists->addWidget(ui.ClBtnMonthDown, 0, 0);
    lists->addWidget(ui.ClComboBoxMonth, 0, 1);
    lists->addWidget(ui.ClBtnMonthUp, 0, 2);
    lists->addWidget(ui.ClBtnYearDown, 1, 0);
    lists->addWidget(ui.ClComboBoxYear, 1, 1);
    lists->addWidget(ui.ClBtnYearUp, 1, 2);
    lists->setColumnStretch(1, 1);
    left->addLayout(lists);
    left->addStretch(1);
    body->addLayout(left, 0);

    auto* right = new QSplitter(Qt::Vertical, page);
    right->setChildrenCollapsible(false);
    auto* tasks = new QWidget(right);
    auto* tasksColumn = new QVBoxLayout(tasks);
    tasksColumn->setContentsMargins(0, 0, 0, 0);
    tasksColumn->setSpacing(2);
    ui.ClLabelTasks = label(tasks, "ClLabelTasks", QStringLiteral("Tasks"));
    ui.ClDBGridTasks = grid(tasks, "ClDBGridTasks");
    QFont bold = ui.ClDBGridTasks->horizontalHeader()->font();
    bold.setBold(true);
    ui.ClDBGridTasks->horizontalHeader()->setFont(bold);
    tasksColumn->addWidget(ui.ClLabelTasks);
    tasksColumn->addWidget(ui.ClDBGridTasks, 1);
    auto* appts = new QWidget(right);
    auto* apptsColumn = new QVBoxLayout(appts);
    apptsColumn->setContentsMargins(0, 0, 0, 0);
    apptsColumn->setSpacing(2);
    ui.ClLabelAppts = label(appts, "ClLabelAppts", QStringLiteral("Appointments"));
    ui.ClDBGridAppts = grid(appts, "ClDBGridAppts");
    apptsColumn->addWidget(ui.ClLabelAppts);
    apptsColumn->addWidget(ui.ClDBGridAppts, 1);
    right->addWidget(tasks);
    right->addWidget(appts);
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 3);
    body->addWidget(right, 1);
    column->addLayout(body, 1);
}

void setupEmail(MnFormUi& ui)
{
    ui.MlTabSheet = tabPage("MlTabSheet");
    QWidget* page = ui.MlTabSheet;
    auto* column = pageColumn(page);

    ui.MlPanel1 = panel(page, "MlPanel1");
    QFrame* pnl = ui.MlPanel1;
    auto* row = panelRow(pnl);
    ui.MlBtnGetNewMail = speedButton(pnl, "MlBtnGetNewMail", QStringLiteral("Get email"),
                                     painted(Pic::Envelope, Mark::Down));
    ui.MlBtnCancel = speedButton(pnl, "MlBtnCancel", QStringLiteral("Cancel mail transfer"),
                                 standard(page, QStyle::SP_BrowserStop));
    // Shown only while mail is being transferred.
    ui.MlBtnCancel->setVisible(false);
    ui.MlBtnPrint = speedButton(pnl, "MlBtnPrint", QStringLiteral("Print this mail message"), {});
    ui.MlBtnReply = speedButton(pnl, "MlBtnReply", QStringLiteral("Reply to this mail message"),
                                painted(Pic::Envelope, Mark::Left));
    ui.MlBtnFwd = speedButton(pnl, "MlBtnFwd", QStringLiteral("Forward"),
                              painted(Pic::Envelope, Mark::Right));
    ui.MlBtnContBkAdd = speedButton(pnl, "MlBtnContBkAdd",
                                    QStringLiteral("Add this Email address to the Contact Book"),
                                    painted(Pic::Person, Mark::Plus));
    ui.MlBtnNewFolder =
        speedButton(pnl, "MlBtnNewFolder", QStringLiteral("Create a new mail folder"),
                    standard(page, QStyle::SP_FileDialogNewFolder));
    // The button has no hint; screen readers still need a name for it.
    ui.BtnEmptyTrash = speedButton(pnl, "BtnEmptyTrash", {}, standard(page, QStyle::SP_TrashIcon));
    ui.BtnEmptyTrash->setAccessibleName(QStringLiteral("Empty the Trash"));
    ui.BtnDecrypt = speedButton(pnl, "BtnDecrypt", QStringLiteral("Decrypt this email with PGP"),
                                painted(Pic::OpenLock));
    ui.BtnAddPgpKey = speedButton(
        pnl, "BtnAddPgpKey", QStringLiteral("Get this email's PGP key\nand add to public key ring"),
        painted(Pic::Key, Mark::Plus));
    ui.BtnAddEmail =
        speedButton(pnl, "BtnAddEmail", QStringLiteral("Create an email from Clipboard"),
                    painted(Pic::Clipboard));
    ui.BtnEmailDomain =
        speedButton(pnl, "BtnEmailDomain", QStringLiteral("List of Internet domain codes"), {});
    for (QToolButton* b : {ui.MlBtnGetNewMail, ui.MlBtnCancel})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {ui.MlBtnPrint, ui.MlBtnReply, ui.MlBtnFwd, ui.MlBtnContBkAdd})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {ui.MlBtnNewFolder, ui.BtnEmptyTrash})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {ui.BtnDecrypt, ui.BtnAddPgpKey})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {ui.BtnAddEmail, ui.BtnEmailDomain})
        row->addWidget(b);
    row->addStretch(1);
    ui.MlLblEmails = label(pnl, "MlLblEmails", QStringLiteral("# Emails"));
    ui.MlLblEmailsNum = label(pnl, "MlLblEmailsNum", {});
    ui.MlLblEmailsNum->setMinimumWidth(
        ui.MlLblEmailsNum->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    row->addWidget(ui.MlLblEmails);
    row->addSpacing(6);
    row->addWidget(ui.MlLblEmailsNum);
    column->addWidget(pnl);

    auto* split = new QSplitter(Qt::Horizontal, page);
    split->setChildrenCollapsible(false);
    ui.MlTreeView = new QTreeWidget(split);
    ui.MlTreeView->setObjectName(QStringLiteral("MlTreeView"));
    ui.MlTreeView->setHeaderHidden(true);
    ui.MlTreeView->setRootIsDecorated(false);
    ui.MlTreeView->setEnabled(false);
    auto* view = new QSplitter(Qt::Vertical, split);
    view->setChildrenCollapsible(false);
    ui.MlDBListView = new QTreeView(view);
    ui.MlDBListView->setObjectName(QStringLiteral("MlDBListView"));
    ui.MlDBListView->setRootIsDecorated(false);
    ui.MlDBListView->setUniformRowHeights(true);
    ui.MlDBListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.MlDBListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.MlDBListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.MlDBListView->header()->setSectionsClickable(true);
    ui.MlDBListView->setEnabled(false);
    ui.MlRichEdit = new QTextEdit(view);
    ui.MlRichEdit->setObjectName(QStringLiteral("MlRichEdit"));
    ui.MlRichEdit->setReadOnly(true);
    ui.MlRichEdit->setEnabled(false);
    view->addWidget(ui.MlDBListView);
    view->addWidget(ui.MlRichEdit);
    view->setStretchFactor(0, 2);
    view->setStretchFactor(1, 3);
    split->addWidget(ui.MlTreeView);
    split->addWidget(view);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    column->addWidget(split, 1);

    ui.MlListView2 = new QListWidget(page);
    ui.MlListView2->setObjectName(QStringLiteral("MlListView2"));
    ui.MlListView2->setViewMode(QListView::IconMode);
    ui.MlListView2->setFlow(QListView::LeftToRight);
    ui.MlListView2->setWrapping(false);
    ui.MlListView2->setMovement(QListView::Static);
    ui.MlListView2->setFixedHeight(76);
    ui.MlListView2->setEnabled(false);
    // Shown only for a message with attachments.
    ui.MlListView2->setVisible(false);
    column->addWidget(ui.MlListView2);

    ui.MlStatusBar = new QStatusBar(page);
    ui.MlStatusBar->setObjectName(QStringLiteral("MlStatusBar"));
    ui.MlStatusBar->setSizeGripEnabled(false);
    ui.MlStatText = label(ui.MlStatusBar, "MlStatText", {});
    ui.MlStatText->setMinimumWidth(334);
    ui.MlProgressBar = new QProgressBar(ui.MlStatusBar);
    ui.MlProgressBar->setObjectName(QStringLiteral("MlProgressBar"));
    ui.MlProgressBar->setRange(0, 100);
    ui.MlProgressBar->setValue(0);
    ui.MlProgressBar->setFixedWidth(162);
    ui.MlStatEnd = label(ui.MlStatusBar, "MlStatEnd", {});
    ui.MlStatEnd->setMinimumWidth(50);
    // The progress bar sits over the second panel; the last panel takes what is left.
    ui.MlStatusBar->addWidget(ui.MlStatText);
    ui.MlStatusBar->addWidget(ui.MlProgressBar);
    ui.MlStatusBar->addWidget(ui.MlStatEnd, 1);
    column->addWidget(ui.MlStatusBar);
}

void setupWebmarks(MnFormUi& ui)
{
    ui.WmTabSheet = tabPage("WmTabSheet");
    QWidget* page = ui.WmTabSheet;
    auto* column = pageColumn(page);

    ui.WmPanel = panel(page, "WmPanel");
    QFrame* pnl = ui.WmPanel;
    auto* rows = new QGridLayout(pnl);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setHorizontalSpacing(4);
    rows->setVerticalSpacing(2);
    ui.WmBtnDelete = speedButton(pnl, "WmBtnDelete", QStringLiteral("Delete this webmark"),
                                 painted(Pic::Globe, Mark::Cross));
    ui.WmBtnAdd = speedButton(pnl, "WmBtnAdd", QStringLiteral("Add a new webmark"),
                              painted(Pic::Globe, Mark::Plus));
    ui.WmBtnPrint = speedButton(pnl, "WmBtnPrint", QStringLiteral("Print a list of webmarks"), {});
    ui.WmBtnEdit =
        speedButton(pnl, "WmBtnEdit", QStringLiteral("Edit this webmark"), painted(Pic::Pencil));
    ui.WmLabelSort = label(pnl, "WmLabelSort", QStringLiteral("Sort by:"));
    ui.WmComboBoxSort =
        dropDown(pnl, "WmComboBoxSort",
                 {QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("Category")});
    ui.WmLabelSort->setBuddy(ui.WmComboBoxSort);
    ui.WmCheckBoxSearch = checkBox(pnl, "WmCheckBoxSearch", QStringLiteral("Search For:"));
    ui.WmEditSearch = lineEdit(pnl, "WmEditSearch");
    ui.WmBtnSearch = speedButton(pnl, "WmBtnSearch", QStringLiteral("Begin the Search"),
                                 painted(Pic::Magnifier));
    ui.WmLabelProxy = label(pnl, "WmLabelProxy", QStringLiteral("Proxy"));
    ui.CmBxProxy = dropDown(pnl, "CmBxProxy", {});
    ui.CmBxProxy->setEditable(true);
    ui.CmBxProxy->setInsertPolicy(QComboBox::NoInsert);
    ui.CmBxProxy->setMinimumContentsLength(24);
    ui.WmLabelProxy->setBuddy(ui.CmBxProxy);
    ui.BtnDelProxy = captionButton(pnl, "BtnDelProxy", QStringLiteral("Delete Proxy"),
                                   standard(page, QStyle::SP_DialogDiscardButton));

    auto* commands = new QHBoxLayout;
    commands->setSpacing(2);
    for (QToolButton* b : {ui.WmBtnDelete, ui.WmBtnAdd, ui.WmBtnPrint, ui.WmBtnEdit})
        commands->addWidget(b);
    commands->addStretch(1);
    commands->addWidget(ui.WmLabelSort);
    commands->addWidget(ui.WmComboBoxSort);
    rows->addLayout(commands, 0, 0);

    auto* search = new QHBoxLayout;
    search->setSpacing(4);
    search->addWidget(ui.WmCheckBoxSearch);
    search->addWidget(ui.WmEditSearch, 1);
    search->addWidget(ui.WmBtnSearch);
    search->addSpacing(16);
    search->addWidget(ui.WmLabelProxy);
    search->addWidget(ui.CmBxProxy, 1);
    search->addWidget(ui.BtnDelProxy);
    rows->addLayout(search, 1, 0);
    column->addWidget(pnl);

    ui.WmDBGrid = grid(page, "WmDBGrid");
    column->addWidget(ui.WmDBGrid, 1);
}

void setupReference(MnFormUi& ui)
{
    ui.RfTabSheet = tabPage("RfTabSheet");
    QWidget* page = ui.RfTabSheet;
    auto* outer = pageColumn(page);
    auto* groups = new QGridLayout;
    groups->setSpacing(8);

    ui.GpBxRefDocs = new QGroupBox(QStringLiteral("Reference documents"), page);
    ui.GpBxRefDocs->setObjectName(QStringLiteral("GpBxRefDocs"));
    auto* docs = new QVBoxLayout(ui.GpBxRefDocs);
    ui.RfCmBxDocs = dropDown(ui.GpBxRefDocs, "RfCmBxDocs", {});
    ui.RfCmBxDocs->setMaxVisibleItems(16);
    ui.RfCmBxDocs->setMinimumContentsLength(20);
    ui.RfBtnDocSrch =
        speedButton(ui.GpBxRefDocs, "RfBtnDocSrch", QStringLiteral("Display this document"),
                    standard(page, QStyle::SP_FileDialogContentsView));
    ui.BtnRefDocFile =
        captionButton(ui.GpBxRefDocs, "BtnRefDocFile", QStringLiteral("    Add - Edit - Delete"),
                      painted(Pic::Note, Mark::Plus));
    auto* docRow = new QHBoxLayout;
    docRow->addWidget(ui.RfCmBxDocs, 1);
    docRow->addWidget(ui.RfBtnDocSrch);
    docs->addLayout(docRow);
    docs->addWidget(ui.BtnRefDocFile);
    docs->addStretch(1);
    groups->addWidget(ui.GpBxRefDocs, 0, 0);

    ui.GpBxSysInfo = new QGroupBox(QStringLiteral("Computer Information"), page);
    ui.GpBxSysInfo->setObjectName(QStringLiteral("GpBxSysInfo"));
    auto* info = new QGridLayout(ui.GpBxSysInfo);
    QGroupBox* sys = ui.GpBxSysInfo;
    ui.BtnSysInfo = captionButton(sys, "BtnSysInfo", QStringLiteral("    System"),
                                  standard(page, QStyle::SP_ComputerIcon));
    ui.BtnMemInfo =
        captionButton(sys, "BtnMemInfo", QStringLiteral("    Memory"), painted(Pic::Chip));
    ui.BtnDrvInfo = captionButton(sys, "BtnDrvInfo", QStringLiteral("    Drives"),
                                  standard(page, QStyle::SP_DriveHDIcon));
    ui.BtnVidInfo = captionButton(sys, "BtnVidInfo", QStringLiteral("    Video"),
                                  standard(page, QStyle::SP_DesktopIcon));
    info->addWidget(ui.BtnSysInfo, 0, 0);
    info->addWidget(ui.BtnMemInfo, 0, 1);
    info->addWidget(ui.BtnDrvInfo, 1, 0);
    info->addWidget(ui.BtnVidInfo, 1, 1);
    info->setRowStretch(2, 1);
    groups->addWidget(ui.GpBxSysInfo, 0, 1);

    ui.GpBxSendFax = new QGroupBox(QStringLiteral("Sent Faxes"), page);
    ui.GpBxSendFax->setObjectName(QStringLiteral("GpBxSendFax"));
    auto* sent = new QHBoxLayout(ui.GpBxSendFax);
    ui.BtnSentFaxLog = captionButton(ui.GpBxSendFax, "BtnSentFaxLog", QStringLiteral("View Log"),
                                     standard(page, QStyle::SP_FileDialogDetailedView));
    ui.BtnViewSentFaxes = captionButton(ui.GpBxSendFax, "BtnViewSentFaxes",
                                        QStringLiteral("View Faxes"), painted(Pic::Fax));
    sent->addWidget(ui.BtnSentFaxLog);
    sent->addWidget(ui.BtnViewSentFaxes);
    groups->addWidget(ui.GpBxSendFax, 1, 0);

    ui.GpBxRecvFax = new QGroupBox(QStringLiteral("Received Faxes"), page);
    ui.GpBxRecvFax->setObjectName(QStringLiteral("GpBxRecvFax"));
    auto* recv = new QHBoxLayout(ui.GpBxRecvFax);
    ui.BtnViewRecvFaxes =
        captionButton(ui.GpBxRecvFax, "BtnViewRecvFaxes", QStringLiteral("View Faxes"), {});
    ui.BtnRecvFaxLog =
        captionButton(ui.GpBxRecvFax, "BtnRecvFaxLog", QStringLiteral("View Log"), {});
    recv->addWidget(ui.BtnViewRecvFaxes);
    recv->addWidget(ui.BtnRecvFaxLog);
    groups->addWidget(ui.GpBxRecvFax, 1, 1);

    groups->setColumnStretch(0, 1);
    groups->setColumnStretch(1, 1);
    outer->addLayout(groups);
    outer->addStretch(1);
}

void setupUtilities(MnFormUi& ui)
{
    ui.TabUtils = tabPage("TabUtils");
    QWidget* page = ui.TabUtils;
    auto* outer = pageColumn(page);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(8);

    ui.BtnConvert = captionButton(page, "BtnConvert", QStringLiteral("Convert  US <--> Metric"),
                                  painted(Pic::Convert));
    ui.BtnAmort = captionButton(page, "BtnAmort", QStringLiteral("Loan Payment Amortization"),
                                painted(Pic::Money));
    ui.BtnAmort->setToolTip(QStringLiteral("Calculate loan payments"));
    ui.BtnZip = captionButton(page, "BtnZip", QStringLiteral("       Vumo Zip"), painted(Pic::Zip));
    ui.BtnRecvFax = captionButton(page, "BtnRecvFax", QStringLiteral("Receive a Fax"),
                                  painted(Pic::Fax, Mark::Down));
    ui.BtnPgp = captionButton(page, "BtnPgp", QStringLiteral("        PGP"), painted(Pic::Key));
    ui.BtnWipeFile = captionButton(page, "BtnWipeFile", QStringLiteral("    Secure File Delete"),
                                   standard(page, QStyle::SP_TrashIcon));
    ui.BtnMix = captionButton(page, "BtnMix", QStringLiteral("    MixMaster files update"),
                              standard(page, QStyle::SP_BrowserReload));
    ui.BtnNetStat = captionButton(page, "BtnNetStat", QStringLiteral("    Port Connections"),
                                  painted(Pic::Network));
    const QList<QPushButton*> all{ui.BtnConvert, ui.BtnAmort,    ui.BtnZip, ui.BtnRecvFax,
                                  ui.BtnPgp,     ui.BtnWipeFile, ui.BtnMix, ui.BtnNetStat};
    for (int i = 0; i < all.size(); ++i) {
        QPushButton* b = all[i];
        b->setIconSize(QSize(32, 32));
        b->setMinimumHeight(52);
        b->setMaximumWidth(420);
        buttons->addWidget(b, i / 2, i % 2);
    }
    // Large buttons centred on the page rather than stretched across a maximised window.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(buttons, 4);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);
}

// Buttons that do related things show the same picture, so the user recognises them.
void shareGlyphs(MnFormUi& ui)
{
    for (QToolButton* b : {ui.CbBtnPrint, ui.ClBtnPrint, ui.MlBtnPrint, ui.WmBtnPrint})
        b->setIcon(ui.WpBtnFilePrint->icon());
    ui.CbBtnPhone->setIcon(ui.WpBtnFax->icon());
    ui.BtnNoteEdit->setIcon(ui.CbBtnEdit->icon());
    ui.BtnEmailDomain->setIcon(ui.BtnCoPhoneCodes->icon());
    ui.BtnRecvFaxLog->setIcon(ui.BtnSentFaxLog->icon());
    ui.BtnViewRecvFaxes->setIcon(ui.BtnViewSentFaxes->icon());
}

} // namespace

void MnFormUi::setupUi(QWidget* client)
{
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    setupTopPanel(*this, client);
    column->addWidget(MnPanel);

    MnPageControl = new QTabWidget(client);
    MnPageControl->setObjectName(QStringLiteral("MnPageControl"));
    setupWords(*this);
    setupContacts(*this);
    setupCalendar(*this);
    setupEmail(*this);
    setupWebmarks(*this);
    setupReference(*this);
    setupUtilities(*this);
    MnPageControl->addTab(WpTabSheet, QStringLiteral("Vumo Words"));
    MnPageControl->addTab(CbTabSheet, QStringLiteral("Contacts"));
    MnPageControl->addTab(ClTabSheet, QStringLiteral("Calendar"));
    MnPageControl->addTab(MlTabSheet, QStringLiteral("Email"));
    MnPageControl->addTab(WmTabSheet, QStringLiteral("Webmarks"));
    MnPageControl->addTab(RfTabSheet, QStringLiteral("Reference"));
    MnPageControl->addTab(TabUtils, QStringLiteral("Utilities"));
    column->addWidget(MnPageControl, 1);

    shareGlyphs(*this);
}

} // namespace vumo
