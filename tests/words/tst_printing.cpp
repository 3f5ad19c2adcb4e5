// Printing straight to the default printer: a real job on a private CUPS server when a printer
// is set up, read back from the server's spool; a PDF file the user names when none is.
#include "cupsfixture.h"
#include "messagerecorder.h"
#include "modals.h"
#include "pdfpages.h"
#include "words/vumorichedit.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace vumo;

namespace
{

const char kTitle[] = "Quarterly report";
const char kText[] = "Quarterly numbers for the garden club\nSeeds sold: forty two packets";

// Reads at most five bytes, enough to compare with the "%PDF-" signature. A file that cannot be
// opened gives an empty array, which fails that comparison.
QByteArray head(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
}

// The printed text on one line, whatever the layout broke where.
QString flatText(const QString& pdf)
{
    return pdfPageTexts(pdf).join(' ').simplified();
}

} // namespace

// Both tests share the print server fixture and the document, whose text is set once in
// initTestCase.
class TestPrinting : public QObject
{
    Q_OBJECT

    CupsFixture m_cups;
    QTextDocument m_doc;

private Q_SLOTS:
    void initTestCase();
    void toDefaultPrinter();
    void noPrinter_data();
    void noPrinter();
};

// Skips every test when the print server or the PDF tools are missing, since each test reads its
// result back with them. The server is started once here for the whole class.
void TestPrinting::initTestCase()
{
    QString missing;
    if (!CupsFixture::available(&missing))
        QSKIP(qPrintable(missing));
    if (!havePoppler())
        QSKIP("pdftotext and pdfinfo not installed (poppler-utils)");
    QString error;
    QVERIFY2(m_cups.start(&error), qPrintable(error));
    m_doc.setPlainText(QString::fromLatin1(kText));
}

void TestPrinting::toDefaultPrinter()
{
    // The test adds its own default queue, and the name check confirms that Qt sees the fixture's
    // server.
    QVERIFY2(m_cups.addDefaultQueue("vumo-test"), qPrintable(m_cups.error()));
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), QString("vumo-test"));
    // The count is taken first, so the check below expects exactly one new job whatever was queued
    // earlier.
    const int before = m_cups.jobCount();
    QWidget window;
    test::MessageRecorder boxes;
    // Any dialog at all would take this step.
    QString dialog;
    Modals modals;
    // Any dialog is rejected at once and its class name recorded, so a print or file dialog fails
    // the check below and does not block the test.
    modals.expect("QDialog", [&](QWidget* w) {
        dialog = w->metaObject()->className();
        QMetaObject::invokeMethod(w, "reject");
    });

    // 0.8 is the margin in inches, checked against the first word's position below.
    QVERIFY(printOnDefaultPrinter(&window, m_doc, kTitle, 0.8));

    QCOMPARE(dialog, QString());
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(m_cups.jobCount(), before + 1);
    // An empty path means no spool file appeared; the server log is printed to explain why.
    const QString job = m_cups.waitForJobFile();
    QVERIFY2(!job.isEmpty(), qPrintable(m_cups.log()));
    QCOMPARE(head(job), QByteArray("%PDF-"));
    QCOMPARE(pdfInfo(job).title, QString(kTitle));
    QVERIFY2(flatText(job).contains("Quarterly numbers for the garden club Seeds sold: forty two "
                                    "packets"),
             qPrintable(flatText(job)));
    // The text starts inside 0.8 inch margins (plus whatever the printer cannot reach).
    const PdfWord first = findText(pdfWords(job), "Quarterly");
    QVERIFY(!first.box.isEmpty());
    // 0.8 inch is 0.8 × 72 = 57.6 points, so the first word's box must start at least that far
    // from the left and top edges.
    QVERIFY2(first.box.left() >= 0.8 * 72 && first.box.top() >= 0.8 * 72,
             qPrintable(QString("at %1, %2 pt").arg(first.box.left()).arg(first.box.top())));
}

void TestPrinting::noPrinter_data()
{
    // One row saves to a file, and the other cancels the save dialog; both must first show the
    // error box.
    QTest::addColumn<bool>("save");
    QTest::newRow("save as PDF") << true;
    QTest::newRow("cancel") << false;
}

// No printer set up: the error box, then the PDF save dialog; Cancel leaves no trace.
void TestPrinting::noPrinter()
{
    QFETCH(bool, save);
    // Removing every queue leaves no default printer, which the next line checks before printing.
    QVERIFY2(m_cups.removeQueues(), qPrintable(m_cups.error()));
    QVERIFY(QPrinterInfo::defaultPrinter().isNull());
    const int before = m_cups.jobCount();
    QTemporaryDir dir;
    const QString target = dir.filePath("report.pdf");
    QWidget window;
    test::MessageRecorder boxes;
    Modals modals;
    QStringList filters;
    // For cancel the dialog is rejected. Otherwise the path is typed into the dialog's file name
    // field and accepted, so the PDF lands in the temporary directory.
    modals.expect("QFileDialog", [&](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        filters = d->nameFilters();
        if (!save) {
            QMetaObject::invokeMethod(d, "reject");
            return;
        }
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        name->setText(target);
        QMetaObject::invokeMethod(d, "accept");
    });

    // The call returns true only when the PDF was saved.
    QCOMPARE(printOnDefaultPrinter(&window, m_doc, kTitle, 0.8), save);

    // Fails if the file dialog never appeared.
    QVERIFY(modals.done());
    QCOMPARE(filters, QStringList{"PDF (*.pdf)"});
    QCOMPARE(boxes.texts(), QStringList{"No default printer is set up"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Error);
    // No job reaches the server on either path.
    QCOMPARE(m_cups.jobCount(), before);
    // Cancel must leave the directory empty, and saving must create report.pdf and nothing else.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             save ? QStringList{"report.pdf"} : QStringList());
    if (!save)
        return;
    QCOMPARE(head(target), QByteArray("%PDF-"));
    QCOMPARE(pdfInfo(target).title, QString(kTitle));
    QVERIFY2(flatText(target).contains("Seeds sold: forty two packets"),
             qPrintable(flatText(target)));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
