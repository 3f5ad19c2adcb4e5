// The character map: a grid of the 256 codes of a character set, and the dialog that
// inserts the chosen character into a document.
#pragma once

#include "words/charmap.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;
class QTextEdit;

namespace vumo
{

// 25 columns by 9 rows of codes, drawn in the control's font; one cell is selected.
class TCharMap : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int SelectedChar READ SelectedChar WRITE setSelectedChar)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
public:
    explicit TCharMap(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {350, 200}; }

    // 32 + column + 25 * row. Setting takes 32 to 241 and ignores other values.
    int SelectedChar() const { return charMapSelectedChar(m_selected); }
    void setSelectedChar(int value);
    CharMapPos selectedCell() const { return m_selected; }
    // The character the selected cell stands for; null for a blank cell.
    QString selectedCharacter() const;

    // The font character set the codes are read in.
    int charset() const { return m_charset; }
    void setCharset(int charset);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);

    // The rectangle of a cell, border lines included.
    QRect cellRect(CharMapPos cell) const;

Q_SIGNALS:
    // The selection moved to another cell.
    void OnCharChange();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void select(CharMapPos cell);
    void selectAt(const QPoint& p);

    CharMapPos m_selected;
    int m_charset = charMapSets()[CharMapDefaultSet].charset;
    QColor m_color;
    bool m_held = false;
};

class TCharMapForm : public QDialog
{
    Q_OBJECT
public:
    // The map shows the font at the editor's caret; OK inserts into that editor.
    explicit TCharMapForm(QTextEdit* editor, QWidget* parent = nullptr);
    TCharMap* charMap() const { return m_map; }

    // Inserts the selected character at the caret, replacing the selection, and closes.
    // A blank cell inserts nothing.
    void BtnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QTextEdit> m_editor;
    QComboBox* m_charset = nullptr;
    TCharMap* m_map = nullptr;
    bool m_shown = false;
};

} // namespace vumo
