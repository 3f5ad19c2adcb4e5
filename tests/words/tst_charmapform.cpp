// The character map: the character each set and cell inserts, blank cells, mouse and
// keyboard, the grid's layout and colours, and the document menu that opens it.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "controls.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "modals.h"
#include "words/charmapform.h"
#include "words/documents.h"
#include "words/vumorichedit.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

using namespace vumo;
using test::child;

namespace
{

// "xSELy" with "SEL" selected.
std::unique_ptr<TvumoRichEdit> editorWithSelection()
{
    // The editor lives on the heap behind a unique_ptr, so each test can hand a raw pointer to
    // TCharMapForm and still check the editor's text after the form has closed.
    auto e = std::make_unique<TvumoRichEdit>();
    e->setPlainText(QStringLiteral("xSELy"));
    QTextCursor c(e->document());
    // Anchor 1 and position 4 cover the three characters after "x", so an insert replaces "SEL"
    // between "x" and "y" and leaves the caret at 1 + inserted.size().
    c.setPosition(1);
    c.setPosition(4, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    return e;
}

// Mouse events aim at the centre of cellRect, so they depend on the map's hit-testing agreeing
// with cellRect.
QPoint centre(TCharMap* map, int column, int row)
{
    return map->cellRect({column, row}).center();
}

} // namespace

class TstCharMapForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theListOfSets();
    void cellInsertsItsCharacter_data();
    void cellInsertsItsCharacter();
    void keyboardMovesAndEnterInserts();
    void charChangeOnlyOnANewCell();
    void selectedCharTakes32To241();
    void layoutGivesLeftoverPixelsToTheFirstCells();
    void doubleClickInsertsAndCloses();
    void cancelInsertsNothing();
    void documentMenuOpensTheMap();
};

void TstCharMapForm::theListOfSets()
{
    auto e = editorWithSelection();
    TCharMapForm form(e.get());
    QCOMPARE(form.windowTitle(), QStringLiteral("    Insert Character"));
    auto* box = child<QComboBox>(&form, "CmBxCharset");
    // Eighteen sets, ANSI_CHARSET at index 0 and TURKISH_CHARSET at 17, yet the box opens on
    // DEFAULT_CHARSET, not on the first entry.
    QCOMPARE(box->count(), 18);
    QCOMPARE(box->currentText(), QStringLiteral("DEFAULT_CHARSET"));
    QCOMPARE(box->itemText(0), QStringLiteral("ANSI_CHARSET"));
    QCOMPARE(box->itemText(17), QStringLiteral("TURKISH_CHARSET"));
    // With 18 entries and 12 visible, the drop-down list has to scroll.
    QCOMPARE(box->maxVisibleItems(), 12);
    box->setCurrentIndex(box->findText(QStringLiteral("SYMBOL_CHARSET")));
    // Choosing an entry in the box reaches the map: charset() reads 2 for SYMBOL_CHARSET, the one
    // number pinned here.
    QCOMPARE(form.charMap()->charset(), 2);
}

void TstCharMapForm::cellInsertsItsCharacter_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("inserted"); // empty: a blank cell, nothing inserted
    // Code = 32 + column + 25 * row, modulo 256.
    QTest::newRow("first cell, blank") << "DEFAULT_CHARSET" << 0 << 0 << " ";
    // Column 8, row 1 gives 32 + 8 + 25 = 65, "A"; the next row, column 1, row 8, gives 32 + 1 +
    // 200 = 233, the 0xE9 of its name.
    QTest::newRow("A") << "DEFAULT_CHARSET" << 8 << 1 << "A";
    QTest::newRow("e acute 0xE9") << "DEFAULT_CHARSET" << 1 << 8 << "é";
    // Column 21, row 3 gives 32 + 21 + 75 = 128 (0x80); the same code inserts "€" in ANSI_CHARSET
    // but nothing in SYMBOL_CHARSET, so the character depends on the set chosen.
    QTest::newRow("euro 0x80") << "ANSI_CHARSET" << 21 << 3 << "€";
    QTest::newRow("OEM e acute 0x82") << "OEM_CHARSET" << 23 << 3 << "é";
    // Column 19, row 6 gives 32 + 19 + 150 = 201 (0xC9).
    QTest::newRow("OEM box 0xC9") << "OEM_CHARSET" << 19 << 6 << "╔";
    QTest::newRow("Mac e acute 0x8E") << "MAC_CHARSET" << 10 << 4 << "é";
    QTest::newRow("Symbol alpha 0x61") << "SYMBOL_CHARSET" << 15 << 2 << "α";
    QTest::newRow("Symbol for all 0x22") << "SYMBOL_CHARSET" << 2 << 0 << "∀";
    QTest::newRow("Russian A 0xC0") << "RUSSIAN_CHARSET" << 10 << 6 << "А";
    QTest::newRow("Greek alpha 0xE1") << "GREEK_CHARSET" << 18 << 7 << "α";
    QTest::newRow("Turkish g breve 0xF0") << "TURKISH_CHARSET" << 8 << 8 << "ğ";
    // Column 20, row 5 gives 32 + 20 + 125 = 177 (0xB1), a single code that inserts one character
    // in Shift-JIS.
    QTest::newRow("Shift-JIS katakana 0xB1") << "SHIFTJIS_CHARSET" << 20 << 5 << "ｱ";
    // The last cell, column 24, row 8, gives 32 + 24 + 200 = 256, which wraps to 0 and inserts
    // nothing.
    QTest::newRow("last cell, code 0") << "DEFAULT_CHARSET" << 24 << 8 << "";
    // Column 20, row 3 gives 32 + 20 + 75 = 127.
    QTest::newRow("0x7F") << "DEFAULT_CHARSET" << 20 << 3 << "";
    QTest::newRow("unassigned 0x81") << "ANSI_CHARSET" << 22 << 3 << "";
    // Code 129 (32 + 22 + 75) is a lead byte in Shift-JIS, so on its own it inserts nothing there.
    QTest::newRow("Shift-JIS lead byte 0x81") << "SHIFTJIS_CHARSET" << 22 << 3 << "";
    QTest::newRow("Symbol unused 0x80") << "SYMBOL_CHARSET" << 21 << 3 << "";
}

// A click selects the cell, OK inserts its character in place of the selection and closes.
void TstCharMapForm::cellInsertsItsCharacter()
{
    QFETCH(QString, set);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, inserted);
    auto e = editorWithSelection();
    TCharMapForm form(e.get());
    // Shown first, so that isVisible() reading false later can only come from OK closing the form.
    form.show();
    auto* box = child<QComboBox>(&form, "CmBxCharset");
    // The set is chosen through the combo box, as a user would, before the click.
    box->setCurrentIndex(box->findText(set));
    TCharMap* map = form.charMap();
    QTest::mouseClick(map, Qt::LeftButton, {}, centre(map, column, row));
    QCOMPARE(map->selectedCell(), (CharMapPos{column, row}));
    // SelectedChar reports the raw 32 + column + 25 * row without the modulo, so the last cell
    // reads 256 while inserting nothing.
    QCOMPARE(map->SelectedChar(), 32 + column + 25 * row);
    QTest::mouseClick(child<QPushButton>(&form, "BtnOK"), Qt::LeftButton);
    // OK hides and accepts the form even when the cell inserts nothing.
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // For a cell with no character the editor keeps both its text and its "SEL" selection; nothing
    // is replaced by an empty string.
    if (inserted.isEmpty()) {
        QCOMPARE(e->toPlainText(), QStringLiteral("xSELy"));
        QCOMPARE(e->textCursor().selectedText(), QStringLiteral("SEL"));
    } else {
        QCOMPARE(e->toPlainText(), QStringLiteral("x") + inserted + QStringLiteral("y"));
        // The caret ends just after the inserted text; size() counts UTF-16 units, one for each
        // character in the table.
        QCOMPARE(e->textCursor().position(), 1 + inserted.size());
    }
}

void TstCharMapForm::keyboardMovesAndEnterInserts()
{
    auto e = editorWithSelection();
    TCharMapForm form(e.get());
    form.show();
    // Waiting for the window lets focus settle; the map itself must hold focus for the arrow keys
    // to reach it.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TCharMap* map = form.charMap();
    QCOMPARE(form.focusWidget(), static_cast<QWidget*>(map));
    auto keys = [map](Qt::Key key, int times) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(map, key);
    };
    keys(Qt::Key_Right, 3);
    keys(Qt::Key_Down, 2);
    // Three steps right and two down from (0, 0) give 32 + 3 + 25 * 2 = 85.
    QCOMPARE(map->SelectedChar(), 32 + 3 + 50);
    // The edges hold.
    keys(Qt::Key_Left, 10);
    keys(Qt::Key_Up, 10);
    QCOMPARE(map->selectedCell(), (CharMapPos{0, 0}));
    // From (0, 0), thirty steps right stop at column 24 and twenty down at row 8.
    keys(Qt::Key_Right, 30);
    keys(Qt::Key_Down, 20);
    QCOMPARE(map->selectedCell(), (CharMapPos{24, 8}));
    // Twenty-three steps left from column 24 reach column 1 on row 8: 32 + 1 + 200 = 233.
    keys(Qt::Key_Left, 23);
    QCOMPARE(map->SelectedChar(), 233); // é
    // Return acts as OK: the form closes and "é" replaces "SEL".
    QTest::keyClick(map, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(e->toPlainText(), QStringLiteral("xéy"));
}

void TstCharMapForm::charChangeOnlyOnANewCell()
{
    // A bare map outside any form; the resize gives its 25 by 9 cells a real size before cellRect
    // is used.
    TCharMap map;
    map.resize(350, 200);
    // Counts OnCharChange, fired once for each change of the selected cell.
    QSignalSpy changes(&map, &TCharMap::OnCharChange);
    // Cell (0, 0) starts selected, so pressing on it fires nothing.
    QTest::mousePress(&map, Qt::LeftButton, {}, centre(&map, 0, 0));
    QCOMPARE(changes.count(), 0); // already selected
    // With the button still held, moving onto another cell selects it and fires once.
    QTest::mouseMove(&map, centre(&map, 1, 0));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(map.selectedCell(), (CharMapPos{1, 0}));
    // Moving inside the cell, or outside all cells, selects nothing new.
    QTest::mouseMove(&map, centre(&map, 1, 0) + QPoint(2, 1));
    // (-20, 50) lies left of the grid and (100, 400) below its 200 pixels.
    QTest::mouseMove(&map, QPoint(-20, 50));
    QTest::mouseMove(&map, QPoint(100, 400));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(map.selectedCell(), (CharMapPos{1, 0}));
    QTest::mouseMove(&map, centre(&map, 7, 3));
    QCOMPARE(changes.count(), 2);
    // Releasing the button ends the drag.
    QTest::mouseRelease(&map, Qt::LeftButton, {}, centre(&map, 7, 3));
    // Not held: moving selects nothing.
    QTest::mouseMove(&map, centre(&map, 9, 5));
    QCOMPARE(changes.count(), 2);
    QCOMPARE(map.selectedCell(), (CharMapPos{7, 3}));
    // Clicking the cell already selected fires nothing; clicking another fires once.
    QTest::mouseClick(&map, Qt::LeftButton, {}, centre(&map, 7, 3));
    QCOMPARE(changes.count(), 2);
    QTest::mouseClick(&map, Qt::LeftButton, {}, centre(&map, 24, 8));
    QCOMPARE(changes.count(), 3);
    // Column 24, row 8 reads 32 + 24 + 200 = 256, not reduced modulo 256.
    QCOMPARE(map.SelectedChar(), 256);
    QTest::keyClick(&map, Qt::Key_Right); // at the edge already
    QCOMPARE(changes.count(), 3);
    // Up moves to row 7 and fires the fourth change.
    QTest::keyClick(&map, Qt::Key_Up);
    QCOMPARE(changes.count(), 4);
}

void TstCharMapForm::selectedCharTakes32To241()
{
    TCharMap map;
    // 241 = 32 + 9 + 25 * 8, column 9 of the last row: the highest code setSelectedChar accepts,
    // although clicks reach 256.
    map.setSelectedChar(241);
    QCOMPARE(map.selectedCell(), (CharMapPos{9, 8}));
    // Each of these lies outside 32 to 241 and leaves the selection where it was.
    for (int ignored : {31, 242, 256, 0, -1})
        map.setSelectedChar(ignored);
    QCOMPARE(map.SelectedChar(), 241);
    map.setSelectedChar(32);
    QCOMPARE(map.selectedCell(), (CharMapPos{0, 0}));
    map.setSelectedChar(90);
    // 90 = 32 + 8 + 25 * 2, column 8 of row 2.
    QCOMPARE(map.selectedCell(), (CharMapPos{8, 2}));
}

// 363 pixels: cells of 14 and 12 pixels over, one each for the first 12 columns; 205
// pixels: rows of 22 and 6 over.
void TstCharMapForm::layoutGivesLeftoverPixelsToTheFirstCells()
{
    TCharMap map;
    // The fill colour checked inside unselected cells below.
    map.setColor(QColor(0xFF, 0xFF, 0xE1));
    map.resize(363, 205);
    for (int c = 0; c < 25; ++c) {
        const QRect r = map.cellRect({c, 0});
        // Neighbouring cells share their border line, so widths are taken minus one: 12 * 15 + 13
        // * 14 = 362, which is 363 - 1 and the right edge of column 24.
        QCOMPARE(r.width() - 1, c < 12 ? 15 : 14);
        // Each cell starts on the line where the one before it ends.
        if (c < 24)
            QCOMPARE(map.cellRect({c + 1, 0}).left(), r.right());
    }
    // Rows likewise: 6 * 23 + 3 * 22 = 204, the bottom pixel of a 205-pixel widget.
    for (int row = 0; row < 9; ++row)
        QCOMPARE(map.cellRect({0, row}).height() - 1, row < 6 ? 23 : 22);
    QCOMPARE(map.cellRect({0, 0}).topLeft(), QPoint(0, 0));
    QCOMPARE(map.cellRect({24, 8}).bottomRight(), QPoint(362, 204));

    map.setSelectedChar(32 + 26); // column 1, row 1
    const QImage img = map.grab().toImage();
    auto inside = [&](int c, int r) {
        // Two pixels in from the corner sample the fill, clear of the grid lines.
        return img.pixelColor(map.cellRect({c, r}).topLeft() + QPoint(2, 2));
    };
    QCOMPARE(inside(0, 0), QColor(0xFF, 0xFF, 0xE1));
    QCOMPARE(inside(5, 7), QColor(0xFF, 0xFF, 0xE1));
    // The selected cell fills with the active Highlight colour instead of the set colour.
    QCOMPARE(inside(1, 1), map.palette().color(QPalette::Active, QPalette::Highlight));
    // A cell's top-left corner sits on a grid line, drawn in WindowText.
    QCOMPARE(img.pixelColor(map.cellRect({3, 3}).topLeft()),
             map.palette().color(QPalette::WindowText));
}

void TstCharMapForm::doubleClickInsertsAndCloses()
{
    auto e = editorWithSelection();
    TCharMapForm form(e.get());
    form.show();
    TCharMap* map = form.charMap();
    // Column 1, row 8 is code 233, "é"; a double-click selects, accepts and inserts without
    // touching OK.
    QTest::mouseDClick(map, Qt::LeftButton, {}, centre(map, 1, 8));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(e->toPlainText(), QStringLiteral("xéy"));
}

void TstCharMapForm::cancelInsertsNothing()
{
    auto e = editorWithSelection();
    TCharMapForm form(e.get());
    form.show();
    // A character is selected so that it is Cancel, not an empty selection, that keeps the text
    // unchanged.
    form.charMap()->setSelectedChar(65);
    child<QPushButton>(&form, "BtnCancel")->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(e->toPlainText(), QStringLiteral("xSELy"));
}

// "Insert", "Character" of the documents' right-click menu: the map in the editor's font;
// "é" goes into the current document.
void TstCharMapForm::documentMenuOpensTheMap()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // A fresh store in a temporary folder gives the session its data; start() must succeed before
    // the form and its documents exist.
    Store::createFresh(folder + QStringLiteral("Data"));
    test::MessageRecorder boxes;
    VumoSession s(folder);
    QVERIFY(s.start());
    s.form->show();
    TvumoRichEdit* e = s.form->documents->current();
    // Typing "caf" leaves the caret at the end, where the chosen character goes.
    QTest::keyClicks(e, QStringLiteral("caf"));
    // resolve fills what the character format leaves unset from the document's default font,
    // giving a concrete family and size to compare with the map's font.
    const QFont font = e->textCursor().charFormat().font().resolve(e->document()->defaultFont());

    // The action is found by object name in WpMenu and must be enabled with a document open.
    auto* action = child<QAction>(s.dm->WpMenu, "Character1");
    QVERIFY(action->isEnabled());
    Modals modals;
    // The callback acts inside the TCharMapForm the action opens: it checks the map shows the
    // editor's font family and size, picks 0xE9 and presses OK.
    modals.expect("vumo::TCharMapForm", [&](QWidget* form) {
        auto* f = static_cast<TCharMapForm*>(form);
        QCOMPARE(f->charMap()->font().family(), font.family());
        QCOMPARE(f->charMap()->font().pointSize(), font.pointSize());
        f->charMap()->setSelectedChar(0xE9);
        child<QPushButton>(form, "BtnOK")->click();
    });
    action->trigger();
    // done() confirms the expected dialog appeared and the callback ran.
    QVERIFY(modals.done());
    QCOMPARE(e->toPlainText(), QStringLiteral("café"));
    // The insertion marks the document changed.
    QVERIFY(e->isModified());
}

QTEST_MAIN(TstCharMapForm)
#include "tst_charmapform.moc"
