// The font dialog: what it starts with, what OK does to the selection, sizes it cannot use,
// the colour buttons, and Setup's document font.
#include "app/mnform.h"
#include "app/setupform.h"
#include "app/startup.h"
#include "controls.h"
#include "core/settings.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "modals.h"
#include "storefixture.h"
#include "words/documents.h"
#include "words/fontform.h"
#include "words/vumorichedit.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

using namespace vumo;
using test::child;

namespace
{

// An editor holding "one two three" with "two" selected in the given format.
std::unique_ptr<TvumoRichEdit> editorWithTwo(const QTextCharFormat& two)
{
    // The editor's font is DejaVu Serif 12; offsets 4 to 7 cover "two" in "one two three".
    auto e = std::make_unique<TvumoRichEdit>();
    e->setFont(QFont(QStringLiteral("DejaVu Serif"), 12));
    e->setPlainText(QStringLiteral("one two three"));
    QTextCursor c(e->document());
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    // mergeCharFormat changes only the given properties on "two"; the other words keep the
    // editor's plain format.
    c.mergeCharFormat(two);
    e->setTextCursor(c);
    return e;
}

QTextCharFormat formatAt(const QTextEdit* e, int pos)
{
    // QTextCursor::charFormat returns the format of the character before the cursor, so the cursor
    // is put at pos + 1 to read the character at pos; formatAt(e, 4) reads the "t" of "two".
    QTextCursor c(e->document());
    c.setPosition(pos + 1);
    return c.charFormat();
}

QString familyAt(const QTextEdit* e, int pos)
{
    // A character format with no family of its own is resolved against the document's default
    // font, so unchanged text reports the editor's family.
    return formatAt(e, pos).font().resolve(e->document()->defaultFont()).family();
}

// A family of the system other than the editor's.
QString otherFamily()
{
    // Every name starting with "DejaVu Serif" is skipped, which also excludes its variants, so the
    // family chosen always differs visibly; the empty result means no such family exists, and the
    // callers check or use it.
    for (const QString& f : QFontDatabase::families()) {
        if (!f.startsWith(QLatin1String("DejaVu Serif")) && !QFontDatabase::isPrivateFamily(f))
            return f;
    }
    return {};
}

void clickEntry(QWidget* form, const char* list, const QString& text)
{
    auto* l = child<QListWidget>(form, list);
    const QList<QListWidgetItem*> found = l->findItems(text, Qt::MatchExactly);
    // QVERIFY2 returns only from this helper, so the caller carries on after a missing entry and
    // fails later on its own checks.
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    // The item is scrolled into view first, so its rectangle lies inside the viewport and the
    // click lands on it.
    l->scrollToItem(found.front());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found.front()).center());
}

// Picks palette entry i of a colour button.
void pickSwatch(QWidget* form, const char* button, int i)
{
    auto* b = child<TColorButton>(form, button);
    b->click();
    // The popup opens on the button's click and closes once a swatch is picked; both are checked
    // so a colour picked with the popup left open is noticed.
    QVERIFY(b->popup() && b->popup()->isVisible());
    child<QToolButton>(b->popup(), qPrintable(QStringLiteral("Swatch%1").arg(i)))->click();
    QVERIFY(!b->popup()->isVisible());
}

QColor pixelAt(QWidget* w, QPoint p)
{
    // grab() renders the widget into a pixmap, so the colour is read from what is drawn and not
    // from a property.
    return w->grab().toImage().pixelColor(p);
}

} // namespace

class TstFontForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void styleIsPreselectedByBoldAndItalic_data();
    void styleIsPreselectedByBoldAndItalic();
    void okAppliesToTheSelection();
    void unusableSizeKeepsAllButTheName_data();
    void unusableSizeKeepsAllButTheName();
    void colourButtonsAndSample();
    void fontButtonOfTheWordProcessor();
    void setupFontButtonWritesNameAndSize_data();
    void setupFontButtonWritesNameAndSize();
};

void TstFontForm::styleIsPreselectedByBoldAndItalic_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::addColumn<QString>("entry");
    // The style entry depends only on bold and italic; the underline and strike-out rows expect
    // the same entry as their plain counterparts.
    QTest::newRow("plain") << false << false << false << false << "Regular";
    QTest::newRow("italic") << false << true << false << false << "Italic";
    QTest::newRow("bold") << true << false << false << false << "Bold";
    QTest::newRow("bold italic") << true << true << false << false << "Bold Italic";
    QTest::newRow("underlined") << false << false << true << false << "Regular";
    QTest::newRow("struck out") << false << false << false << true << "Regular";
    QTest::newRow("bold underlined") << true << false << true << false << "Bold";
    QTest::newRow("italic struck out") << false << true << false << true << "Italic";
}

// The dialog starts with the selection's font; OK as it opened keeps bold and italic as they
// were and drops underline and strike-out.
void TstFontForm::styleIsPreselectedByBoldAndItalic()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    QFETCH(QString, entry);
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontStrikeOut(strikeOut);
    // A size of 14, not the editor's 12, shows that the size list is preselected from the
    // selection and not from the editor's font.
    f.setFontPointSize(14);
    auto e = editorWithTwo(f);

    Modals modals;
    modals.expect("vumo::TFontForm", [&](QWidget* form) {
        QCOMPARE(child<QListWidget>(form, "FontStyleList")->currentItem()->text(), entry);
        QCOMPARE(child<QLineEdit>(form, "FontStyle")->text(), entry);
        QCOMPARE(child<QLineEdit>(form, "FontName")->text(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(child<QLineEdit>(form, "FontSize")->text(), QStringLiteral("14"));
        QCOMPARE(child<QListWidget>(form, "FontSizeList")->currentItem()->text(),
                 QStringLiteral("14"));
        QCOMPARE(child<QListWidget>(form, "FontNameList")->currentItem()->text(),
                 QStringLiteral("DejaVu Serif"));
        // Focus starts on OK, so pressing Enter accepts the dialog unchanged.
        QCOMPARE(form->focusWidget(), static_cast<QWidget*>(child<QPushButton>(form, "BtnOK")));
        child<QPushButton>(form, "BtnOK")->click();
    });
    test::MessageRecorder boxes;
    QVERIFY(runFontDialog(e.get()));
    QVERIFY(modals.done());
    QVERIFY(boxes.texts().isEmpty());
    // Offsets 4 and 6 are the first and last letters of "two", so the whole selection is checked.
    for (int pos : {4, 6}) {
        const QTextCharFormat after = formatAt(e.get(), pos);
        QCOMPARE(after.fontWeight() >= QFont::Bold, bold);
        QCOMPARE(after.fontItalic(), italic);
        // Underline and strike-out are off after OK in every row, even where the selection had
        // them.
        QVERIFY(!after.fontUnderline());
        QVERIFY(!after.fontStrikeOut());
        QCOMPARE(after.fontPointSize(), 14.0);
    }
    QCOMPARE(e->toPlainText(), QStringLiteral("one two three"));
}

void TstFontForm::okAppliesToTheSelection()
{
    // A family other than the editor's is needed so that the change of name can be seen in the
    // format.
    const QString family = otherFamily();
    QVERIFY(!family.isEmpty());
    auto e = editorWithTwo({});
    Modals modals;
    modals.expect("vumo::TFontForm", [&](QWidget* form) {
        clickEntry(form, "FontNameList", family);
        QCOMPARE(child<QLineEdit>(form, "FontName")->text(), family);
        clickEntry(form, "FontSizeList", QStringLiteral("20"));
        QCOMPARE(child<QLineEdit>(form, "FontSize")->text(), QStringLiteral("20"));
        clickEntry(form, "FontStyleList", QStringLiteral("Bold Italic"));
        QCOMPARE(child<QLineEdit>(form, "FontStyle")->text(), QStringLiteral("Bold Italic"));
        pickSwatch(form, "FontColor", 1);       // red
        pickSwatch(form, "BackgroundColor", 4); // #BFD7BF
        child<QPushButton>(form, "BtnOK")->click();
    });
    QVERIFY(runFontDialog(e.get()));
    QVERIFY(modals.done());

    // Offset 5 is the "w" in the middle of "two".
    const QTextCharFormat two = formatAt(e.get(), 5);
    QCOMPARE(familyAt(e.get(), 5), family);
    QCOMPARE(two.fontPointSize(), 20.0);
    QVERIFY(two.fontWeight() >= QFont::Bold);
    QVERIFY(two.fontItalic());
    QCOMPARE(two.foreground().color(), QColor(0xFF, 0, 0));
    // The background colour does not go into the character format; it is set as the editor
    // palette's Base colour, which covers the whole editor.
    QCOMPARE(e->palette().color(QPalette::Base), QColor(0xBF, 0xD7, 0xBF));
    // The words around the selection keep the editor's font.
    for (int pos : {0, 9}) {
        QCOMPARE(familyAt(e.get(), pos), QStringLiteral("DejaVu Serif"));
        QVERIFY(!formatAt(e.get(), pos).fontItalic());
    }
    QVERIFY(e->document()->isModified());
    // One step takes it all back.
    e->undo();
    QCOMPARE(familyAt(e.get(), 5), QStringLiteral("DejaVu Serif"));
    QVERIFY(!formatAt(e.get(), 5).fontItalic());
    QCOMPARE(e->toPlainText(), QStringLiteral("one two three"));
}

void TstFontForm::unusableSizeKeepsAllButTheName_data()
{
    QTest::addColumn<QString>("size");
    // Parse errors and range errors have different messages; "99999999999" does not fit an
    // integer, so it gives the parse message and not the range one.
    QTest::addColumn<QString>("message"); // empty: the size is taken
    const QString range = QStringLiteral("The font size must be from 1 to 1638 points.");
    QTest::newRow("letters") << "abc"
                             << "'abc' is not a valid integer value";
    QTest::newRow("fraction") << "12.5"
                              << "'12.5' is not a valid integer value";
    QTest::newRow("empty") << ""
                           << "'' is not a valid integer value";
    QTest::newRow("zero") << "0" << range;
    QTest::newRow("negative") << "-3" << range;
    QTest::newRow("too large") << "1639" << range;
    QTest::newRow("huge") << "99999999999"
                          << "'99999999999' is not a valid integer value";
    // 1 and 1638 are the ends of the accepted range; 0 and 1639 just outside it get the range
    // message.
    QTest::newRow("smallest") << "1"
                              << "";
    QTest::newRow("largest") << "1638"
                             << "";
}

void TstFontForm::unusableSizeKeepsAllButTheName()
{
    QFETCH(QString, size);
    QFETCH(QString, message);
    const QString family = otherFamily();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(16);
    auto e = editorWithTwo(bold);
    Modals modals;
    modals.expect("vumo::TFontForm", [&](QWidget* form) {
        // The name is typed into the edit and not picked from the list, so the edit's text alone
        // decides the family.
        child<QLineEdit>(form, "FontName")->setText(family);
        child<QLineEdit>(form, "FontSize")->setText(size);
        clickEntry(form, "FontStyleList", QStringLiteral("Italic"));
        pickSwatch(form, "FontColor", 2);
        pickSwatch(form, "BackgroundColor", 11);
        child<QPushButton>(form, "BtnOK")->click();
    });
    test::MessageRecorder boxes;
    QVERIFY(runFontDialog(e.get()));
    QVERIFY(modals.done());
    QCOMPARE(e->toPlainText(), QStringLiteral("one two three"));
    // The new family is applied in every row, including the rejected sizes: the name is the one
    // setting a bad size does not hold back.
    QCOMPARE(familyAt(e.get(), 5), family);
    const QTextCharFormat two = formatAt(e.get(), 5);
    if (message.isEmpty()) {
        QVERIFY(boxes.texts().isEmpty());
        // An accepted size is applied together with the style picked from the list.
        QCOMPARE(two.fontPointSize(), size.toDouble());
        QVERIFY(two.fontItalic());
        return;
    }
    QCOMPARE(boxes.texts(), QStringList{message});
    QCOMPARE(boxes.boxes().front().kind, msg::Kind::Error);
    // After a rejected size, the old size, bold, the lack of italic and the lack of a text colour
    // all stay as they were.
    QCOMPARE(two.fontPointSize(), 16.0);
    QVERIFY(two.fontWeight() >= QFont::Bold);
    QVERIFY(!two.fontItalic());
    QVERIFY(!two.hasProperty(QTextFormat::ForegroundBrush));
    // The background is compared with a freshly built editor's default Base colour, so a rejected
    // size leaves the palette untouched.
    QCOMPARE(e->palette().color(QPalette::Base), TvumoRichEdit().palette().color(QPalette::Base));
}

void TstFontForm::colourButtonsAndSample()
{
    // The dialog is built directly from a starting choice, with no editor, so the colour button
    // and the sample can be checked without OK.
    FontChoice start{QStringLiteral("DejaVu Sans"), QStringLiteral("12"), QStringLiteral("Regular"),
                     Qt::black, Qt::white};
    TFontForm form(start);
    form.show();
    auto* color = child<TColorButton>(&form, "FontColor");
    color->click();
    QFrame* popup = color->popup();
    QVERIFY(popup->isVisible());
    // Twenty colours, four columns of five, column by column, then "&Other".
    for (int i = 0; i < 20; ++i) {
        auto* s = child<QToolButton>(popup, qPrintable(QStringLiteral("Swatch%1").arg(i)));
        auto* first = child<QToolButton>(popup, "Swatch0");
        const QPoint off = s->pos() - first->pos();
        QCOMPARE(off.x() > 0, i >= 5);
        QCOMPARE(off.y() > 0, i % 5 != 0);
        if (i % 5)
            QCOMPARE(
                s->x(),
                child<QToolButton>(popup, qPrintable(QStringLiteral("Swatch%1").arg(i - 1)))->x());
    }
    QCOMPARE(child<QPushButton>(popup, "OtherBtn")->text(), QStringLiteral("&Other"));
    child<QToolButton>(popup, "Swatch9")->click();
    QCOMPARE(color->color(), QColor(0x9F, 0xBF, 0xEF));

    // "&Other" takes any colour; Cancel there keeps the one before.
    QColor offered = QColor(0x12, 0x34, 0x56);
    // The otherColor hook stands in for the colour picker, so the test decides what "&Other"
    // returns without opening a window.
    color->otherColor = [&offered](QWidget*, const QColor&) { return offered; };
    color->click();
    child<QPushButton>(popup, "OtherBtn")->click();
    QCOMPARE(color->color(), QColor(0x12, 0x34, 0x56));
    // An invalid QColor is the cancel answer: the button keeps its last colour, and choice()
    // reports the same colour.
    offered = QColor();
    color->click();
    child<QPushButton>(popup, "OtherBtn")->click();
    QCOMPARE(color->color(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(form.choice().color, QColor(0x12, 0x34, 0x56));

    // The sample follows the edits and the background button.
    pickSwatch(&form, "BackgroundColor", 11);
    auto* sample = child<QWidget>(&form, "SampleText");
    // The sample's corner pixel shows the background just picked from swatch 11, without pressing
    // OK.
    QCOMPARE(pixelAt(sample, QPoint(2, 2)), QColor(0xFF, 0xFF, 0x00));
    child<QLineEdit>(&form, "FontStyle")->setText(QStringLiteral("Bold Italic"));
    child<QLineEdit>(&form, "FontSize")->setText(QStringLiteral("30"));
    // The sample font follows the style and size edits as they change, without OK.
    QVERIFY(form.sampleFont().bold() && form.sampleFont().italic());
    QCOMPARE(form.sampleFont().pointSize(), 30);
    // A size being typed that is no size leaves the sample as it was.
    child<QLineEdit>(&form, "FontSize")->setText(QStringLiteral("3x"));
    QCOMPARE(form.sampleFont().pointSize(), 30);
    child<QLineEdit>(&form, "FontStyle")->setText(QStringLiteral("Bold Underline"));
    // A style text that matches none of the listed styles leaves both bold and italic off in the
    // sample.
    QVERIFY(!form.sampleFont().bold() && !form.sampleFont().italic());
}

// The button of the word processor opens the dialog over the current document: a bold word
// stays bold.
void TstFontForm::fontButtonOfTheWordProcessor()
{
    // The folder is declared before the session so that it outlives it.
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    Store::createFresh(folder + QStringLiteral("Data"));
    test::MessageRecorder boxes;
    VumoSession s(folder);
    QVERIFY(s.start());
    s.form->show();
    TvumoRichEdit* e = s.form->documents->current();
    // The text is typed into the editor rather than set, so it is entered the way a user would
    // enter it.
    QTest::keyClicks(e, QStringLiteral("a bold word"));
    QTextCursor c(e->document());
    c.setPosition(2);
    // Offsets 2 to 6 cover "bold" in "a bold word".
    c.setPosition(6, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    e->setTextCursor(c);

    boxes.clear();
    auto* button = child<QToolButton>(s.form, "WpBtnFont");
    QVERIFY(button->isEnabled());
    Modals modals;
    modals.expect("vumo::TFontForm", [](QWidget* form) {
        // The title begins with two spaces, and the comparison is exact.
        QCOMPARE(form->windowTitle(), QStringLiteral("  Fonts"));
        QCOMPARE(child<QListWidget>(form, "FontStyleList")->currentItem()->text(),
                 QStringLiteral("Bold"));
        child<QPushButton>(form, "BtnOK")->click();
    });
    button->click();
    QVERIFY(modals.done());
    // Offset 3 lies inside "bold" and offset 0 is the "a" before it, so only the selected word is
    // bold after OK.
    QVERIFY(formatAt(e, 3).fontWeight() >= QFont::Bold);
    QVERIFY(formatAt(e, 0).fontWeight() < QFont::Bold);
    QVERIFY(boxes.texts().isEmpty());
}

void TstFontForm::setupFontButtonWritesNameAndSize_data()
{
    QTest::addColumn<QString>("size");
    // line5 is the size Setup is expected to keep after OK: the typed size when valid, otherwise
    // the earlier "12".
    QTest::addColumn<QString>("line5");
    QTest::addColumn<QString>("message");
    QTest::newRow("size") << "14"
                          << "14"
                          << "";
    QTest::newRow("not a size") << "big"
                                << "12"
                                << "'big' is not a valid integer value";
    QTest::newRow("too large") << "2000"
                               << "12"
                               << "The font size must be from 1 to 1638 points.";
}

void TstFontForm::setupFontButtonWritesNameAndSize()
{
    QFETCH(QString, size);
    QFETCH(QString, line5);
    QFETCH(QString, message);
    test::StoreFixture store;
    QVERIFY(store.isValid());
    Settings settings(store.db());
    settings.load();
    settings.setLine(4, QStringLiteral("Times New Roman"));
    settings.setLine(5, QStringLiteral("12"));
    QVERIFY(settings.post());
    SetupContext ctx;
    ctx.settings = &settings;
    ctx.programFolder = store.programFolder();
    TSetupForm setup(ctx);
    // The form is built before its children are looked up by name.
    setup.ensureBuilt();
    auto* button = child<QPushButton>(&setup, "BtnFont");
    QVERIFY(button->isEnabled());

    const QString family = otherFamily();
    Modals modals;
    modals.expect("vumo::TFontForm", [&](QWidget* form) {
        QCOMPARE(child<QLineEdit>(form, "FontName")->text(), QStringLiteral("Times New Roman"));
        QCOMPARE(child<QLineEdit>(form, "FontSize")->text(), QStringLiteral("12"));
        QCOMPARE(child<QLineEdit>(form, "FontStyle")->text(), QStringLiteral("Regular"));
        QCOMPARE(child<QListWidget>(form, "FontStyleList")->currentItem()->text(),
                 QStringLiteral("Regular"));
        // Opened from Setup, the dialog leaves only the name and size editable; style and both
        // colour buttons are off.
        for (const char* name : {"FontStyle", "FontStyleList", "FontColor", "BackgroundColor"})
            QVERIFY2(!child<QWidget>(form, name)->isEnabled(), name);
        for (const char* name : {"FontName", "FontNameList", "FontSize", "FontSizeList"})
            QVERIFY2(child<QWidget>(form, name)->isEnabled(), name);
        clickEntry(form, "FontNameList", family);
        child<QLineEdit>(form, "FontSize")->setText(size);
        child<QPushButton>(form, "BtnOK")->click();
    });
    test::MessageRecorder boxes;
    button->click();
    QVERIFY(modals.done());
    QCOMPARE(settings.line(4), family);
    QCOMPARE(settings.line(5), line5);
    // Setup's labels are updated together with the stored lines.
    QCOMPARE(child<QLabel>(&setup, "LblFontName")->text(), family);
    QCOMPARE(child<QLabel>(&setup, "LblFontSize")->text(), line5);
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});

    // Cancel leaves both alone.
    modals.expect("vumo::TFontForm", [](QWidget* form) {
        // A size of 40 is typed before Cancel, and the stored size stays as it was, showing that
        // Cancel writes nothing.
        child<QLineEdit>(form, "FontSize")->setText(QStringLiteral("40"));
        child<QPushButton>(form, "BtnCancel")->click();
    });
    button->click();
    QVERIFY(modals.done());
    QCOMPARE(settings.line(5), line5);
}

QTEST_MAIN(TstFontForm)
#include "tst_fontform.moc"
