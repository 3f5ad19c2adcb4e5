/*
 * Holds the insert-character dialog and its grid widget. TCharMap paints a 25 by 9 grid of codes,
 * laid out with charMapEdge so that neighbouring cells share border lines. Its selection moves by
 * mouse press, drag and the arrow keys, with a signal on each change. TCharMapForm puts the list
 * of character sets beside the buttons and gives the grid the font at the editor's caret. On OK,
 * or on a double-click in the grid, it inserts the selected character at the caret and closes.
 */
#include "words/charmapform.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vumo
{

// ---- TCharMap ------------------------------------------------------------------------------

TCharMap::TCharMap(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_color = palette().color(QPalette::Base);
    resize(sizeHint());
}

void TCharMap::setSelectedChar(int value)
{
    // Values outside 32 to 241 leave the selection as it was; unlike a click, this sends no change
    // signal.
    if (const std::optional<CharMapPos> cell = charMapCellOf(value)) {
        m_selected = *cell;
        update();
    }
}

QString TCharMap::selectedCharacter() const
{
    return charMapCell(m_charset, m_selected).character;
}

void TCharMap::setCharset(int charset)
{
    m_charset = charset;
    update();
}

void TCharMap::setColor(const QColor& c)
{
    m_color = c;
    update();
}

QRect TCharMap::cellRect(CharMapPos cell) const
{
    const int x0 = charMapEdge(width(), CharMapColumns, cell.column);
    const int x1 = charMapEdge(width(), CharMapColumns, cell.column + 1);
    const int y0 = charMapEdge(height(), CharMapRows, cell.row);
    const int y1 = charMapEdge(height(), CharMapRows, cell.row + 1);
    // The corners are inclusive, so the rectangle reaches the next cell's first edge: with a width
    // of 251 each column is 10 pixels, column 3 spans 30 to 40 and column 4 starts at 40.
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

void TCharMap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    const QColor border = palette().color(QPalette::WindowText);
    auto drawCell = [&](CharMapPos cell, const QColor& back, const QColor& text) {
        const QRect r = cellRect(cell);
        p.setPen(border);
        p.setBrush(back);
        // A pen of one pixel draws the rectangle one pixel wider and taller than given.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, charMapCell(m_charset, cell).character);
    };
    const QColor text = palette().color(QPalette::WindowText);
    for (int row = 0; row < CharMapRows; ++row)
        for (int column = 0; column < CharMapColumns; ++column)
            drawCell({column, row}, m_color, text);
    // The selected cell is drawn again last, over its plain version, in the highlight colours.
    drawCell(m_selected, palette().color(QPalette::Active, QPalette::Highlight),
             palette().color(QPalette::Active, QPalette::HighlightedText));
}

void TCharMap::select(CharMapPos cell)
{
    // Clicking the selected cell, or pressing an arrow against an edge, sends no signal.
    if (cell == m_selected)
        return;
    m_selected = cell;
    update();
    Q_EMIT OnCharChange();
}

void TCharMap::selectAt(const QPoint& p)
{
    const int column = charMapCellIndex(width(), CharMapColumns, p.x());
    const int row = charMapCellIndex(height(), CharMapRows, p.y());
    // A point outside the cells on either axis, as when a drag goes past the widget's edge, keeps
    // the last selection.
    if (column >= 0 && row >= 0)
        select({column, row});
}

void TCharMap::mousePressEvent(QMouseEvent* event)
{
    // m_held lets moves with the button down keep selecting until the button is released.
    m_held = true;
    selectAt(event->position().toPoint());
}

void TCharMap::mouseMoveEvent(QMouseEvent* event)
{
    if (m_held)
        selectAt(event->position().toPoint());
}

void TCharMap::mouseReleaseEvent(QMouseEvent*)
{
    m_held = false;
}

void TCharMap::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The double-click's own cell is selected first, so the form's OK handler, connected to
    // doubleClicked, inserts that cell.
    selectAt(event->position().toPoint());
    Q_EMIT doubleClicked();
}

void TCharMap::keyPressEvent(QKeyEvent* event)
{
    CharMapPos cell = m_selected;
    switch (event->key()) {
    case Qt::Key_Left:
        cell.column = std::max(0, cell.column - 1);
        break;
    case Qt::Key_Right:
        cell.column = std::min(CharMapColumns - 1, cell.column + 1);
        break;
    case Qt::Key_Up:
        cell.row = std::max(0, cell.row - 1);
        break;
    case Qt::Key_Down:
        cell.row = std::min(CharMapRows - 1, cell.row + 1);
        break;
    default:
        // Enter reaches the dialog's default button.
        QWidget::keyPressEvent(event);
        return;
    }
    select(cell);
}

// ---- TCharMapForm --------------------------------------------------------------------------

TCharMapForm::TCharMapForm(QTextEdit* editor, QWidget* parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("CharMapForm"));
    setWindowTitle(QStringLiteral("    Insert Character"));
    setModal(true);

    m_charset = new QComboBox;
    m_charset->setObjectName(QStringLiteral("CmBxCharset"));
    for (const CharMapSet& s : charMapSets())
        m_charset->addItem(QLatin1String(s.name), s.charset);
    m_charset->setMaxVisibleItems(12);
    m_charset->setCurrentIndex(CharMapDefaultSet);

    m_map = new TCharMap;
    m_map->setObjectName(QStringLiteral("CharMap"));
    m_map->setColor(palette().color(QPalette::ToolTipBase));
    m_map->setMinimumSize(m_map->sizeHint());
    if (editor) {
        // The name and size at the caret, as the document shows them; set one by one so
        // that the dialog's own font cannot take their place.
        const QFont at =
            editor->textCursor().charFormat().font().resolve(editor->document()->defaultFont());
        QFont f;
        // Some fonts report no family list; then the single family is used.
        f.setFamilies(at.families().isEmpty() ? QStringList{at.family()} : at.families());
        // A font sized in pixels has no positive point size, so its pixel size is copied instead.
        if (at.pointSizeF() > 0)
            f.setPointSizeF(at.pointSizeF());
        else
            f.setPixelSize(at.pixelSize());
        m_map->setFont(f);
    }
    connect(m_charset, &QComboBox::currentIndexChanged, this,
            [this] { m_map->setCharset(m_charset->currentData().toInt()); });
    connect(m_map, &TCharMap::doubleClicked, this, &TCharMapForm::BtnOKClick);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    // With OK as the default and neither button auto-default, Enter goes to OK wherever the focus
    // is, including the grid.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TCharMapForm::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* panel = new QHBoxLayout;
    panel->addWidget(m_charset);
    panel->addStretch(1);
    panel->addWidget(ok);
    panel->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_map, 1);
    v->addLayout(panel);
    // The dialog takes its layout's size and cannot be resized.
    v->setSizeConstraint(QLayout::SetFixedSize);
}

void TCharMapForm::BtnOKClick()
{
    const QString c = m_map->selectedCharacter();
    if (m_editor && !c.isEmpty()) {
        QTextCursor cursor = m_editor->textCursor();
        cursor.insertText(c);
        // textCursor() gave a copy; setting it back moves the editor's caret past the inserted
        // character.
        m_editor->setTextCursor(cursor);
    }
    // A blank cell inserts nothing but still closes the dialog.
    accept();
}

void TCharMapForm::showEvent(QShowEvent* event)
{
    // Sizing, centring on the screen's available area and focusing the grid happen on the first
    // show only; later shows keep the current position.
    if (!m_shown) {
        m_shown = true;
        adjustSize();
        if (QScreen* scr = screen())
            move(scr->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        m_map->setFocus();
    }
    QDialog::showEvent(event);
}

} // namespace vumo
