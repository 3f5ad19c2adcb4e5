// The message codec: the header block we write, display names that must read back as one
// recipient, body and attachment encodings, round trips of messages built here and made by
// Python's email package, uuencoded blocks, dates, the message file and hostile input.
#include "mail/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using vumo::MailAddress;
using vumo::MailAttachment;
using vumo::TmsMessage;

// Registers TmsMessage as a metatype so roundTrip_data can use whole messages as a QTest column
// and QFETCH can copy them back out; addColumn<TmsMessage> needs this declaration to compile.
Q_DECLARE_METATYPE(TmsMessage)

namespace
{

// Fixtures are read whole. If one cannot be opened, qFatal aborts the entire run instead of
// failing a single row, so a missing data file shows up at once rather than as a confusing
// comparison.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// VUMO_TEST_DATA is a string-literal macro joined to "/mail/" at compile time. The name may carry
// its own subfolder, as in "python/utf8_plain.eml" or the "fuzz" directory.
QString dataPath(const QString& name)
{
    return QStringLiteral(VUMO_TEST_DATA "/mail/") + name;
}

// The header block of a written text (up to the empty line), as written.
QByteArray headerBlock(const QByteArray& text)
{
    // left(end + 2) keeps the CRLF of the last header line and drops the empty line. For example,
    // "A: 1\r\n\r\nbody" gives end 4 and left(6) is "A: 1\r\n", which is why the expected blocks
    // end in "\r\n". Text with no CRLF CRLF, such as LF-only input, comes back whole.
    const qsizetype end = text.indexOf("\r\n\r\n");
    return end < 0 ? text : text.left(end + 2);
}

// Produces deterministic bytes that take every value from 0 to 255, so attachment checks compare
// exact contents without a random seed. Qt::Uninitialized costs nothing here because the loop
// writes every byte.
QByteArray binaryData(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + 7) % 256);
    return data;
}

// Each address is shown as "[name|address]" and the entries are joined by spaces, so a failed
// QCOMPARE prints the whole list. A recipient that was split, merged or lost changes the count of
// brackets. A default address prints as "[|]".
QString describe(const QList<MailAddress>& list)
{
    QStringList out;
    for (const MailAddress& a : list)
        out << QLatin1Char('[') + a.name + QStringLiteral("|") + a.address + QLatin1Char(']');
    return out.join(u' ');
}

// Headers are rendered as "Name: value" lines in their stored order, so comparing the strings
// checks order, spelling and case of the names as well as the values.
QString describe(const QList<QPair<QByteArray, QString>>& headers)
{
    QStringList out;
    for (const auto& h : headers)
        out << QString::fromLatin1(h.first) + QStringLiteral(": ") + h.second;
    return out.join(u'\n');
}

// Every field the reader fills, compared one by one so a failure names the field.
void compareFields(const TmsMessage& got, const TmsMessage& want)
{
    QCOMPARE(describe({got.from}), describe({want.from}));
    QCOMPARE(describe(got.to), describe(want.to));
    QCOMPARE(describe(got.cc), describe(want.cc));
    QCOMPARE(describe(got.bcc), describe(want.bcc));
    QCOMPARE(got.subject, want.subject);
    QCOMPARE(got.date, want.date);
    QCOMPARE(got.returnReceipt, want.returnReceipt);
    QCOMPARE(int(got.priority), int(want.priority));
    QCOMPARE(describe(got.extraHeaders), describe(want.extraHeaders));
    QCOMPARE(got.body, want.body);
    // The attachment counts are compared first. A mismatch returns from this helper before the
    // loop, so want.attachments.at(i) is never read out of range.
    QCOMPARE(got.attachments.size(), want.attachments.size());
    for (qsizetype i = 0; i < got.attachments.size(); ++i) {
        QCOMPARE(got.attachments.at(i).fileName, want.attachments.at(i).fileName);
        QCOMPARE(got.attachments.at(i).contentType, want.attachments.at(i).contentType);
        QCOMPARE(got.attachments.at(i).data, want.attachments.at(i).data);
    }
    QCOMPARE(got.contentType, want.contentType);
    QCOMPARE(int(got.encoding), int(want.encoding));
}

// A small valid message that most rows copy and change. Its date is repeated as a "Date" extra
// header, followed by Message-ID, which is the shape pythonFixtures expects a loaded message to
// have. Because of that, reading back what it writes yields equal fields. The two ASCII body lines
// keep the body 7bit.
TmsMessage baseMessage()
{
    TmsMessage m;
    m.from = {QStringLiteral("Jane Sender"), QStringLiteral("jane@example.com")};
    m.to = {{QStringLiteral("Tom Reader"), QStringLiteral("tom@example.org")}};
    m.subject = QStringLiteral("Hello");
    m.date = QStringLiteral("Sat, 12 Dec 2026 23:56:38 +0000");
    m.extraHeaders = {{"Date", m.date}, {"Message-ID", QStringLiteral("<1@example.com>")}};
    m.body = {QStringLiteral("First line"), QStringLiteral("Second line")};
    return m;
}

} // namespace

// QtTest runs each private slot as a test in declaration order. initTestCase runs before the
// others. A slot with a matching "_data" slot runs once per row that the data slot adds.
class TstMessage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mailFileName_data();
    void mailFileName();
    void headerBlockLayout();
    void dateFieldIsTheDateHeader();
    void priorityLines_data();
    void priorityLines();
    void displayNames_data();
    void displayNames();
    void lineBreaksCannotAddHeaders_data();
    void lineBreaksCannotAddHeaders();
    void ownHeadersInExtraAreNotWrittenTwice();
    void bodyEncodings_data();
    void bodyEncodings();
    void attachmentParts();
    void roundTrip_data();
    void roundTrip();
    void receivedAddressHeaders_data();
    void receivedAddressHeaders();
    void keptAddressHeaderGivesWayToChanges();
    void pythonFixtures_data();
    void pythonFixtures();
    void encodedWordRuns_data();
    void encodedWordRuns();
    void uuBlocksInReceivedText_data();
    void uuBlocksInReceivedText();
    void headerLinesAfterLoad();
    void headerLinesAfterWrite();
    void dateTime_data();
    void dateTime();
    void formatDate_data();
    void formatDate();
    void saveAndLoadFile();
    void saveFailsCleanly();
    void loadFileFailsAndClears();
    void badInput_data();
    void badInput();
    void fuzzFindings_data();
    void fuzzFindings();
};

void TstMessage::initTestCase()
{
    // formatDate writes the local offset: fix the zone so the expected texts hold anywhere.
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C runtime reread TZ now. Otherwise local-time conversions could keep the
    // zone read at start-up, and the "+0100"/"+0200" texts in formatDate_data and the LocalTime
    // checks would depend on the machine.
    tzset();
}

void TstMessage::mailFileName_data()
{
    // The rows show the expected scheme: a "jm" prefix, digits zero-padded to six places, and
    // numbers of seven digits or more written in full without being cut or wrapped.
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("7") << qint64(7) << "jm000007";
    QTest::newRow("42") << qint64(42) << "jm000042";
    QTest::newRow("six digits") << qint64(999999) << "jm999999";
    QTest::newRow("seven digits") << qint64(1000000) << "jm1000000";
    QTest::newRow("1234567") << qint64(1234567) << "jm1234567";
}

void TstMessage::mailFileName()
{
    QFETCH(qint64, number);
    QFETCH(QString, name);
    QCOMPARE(vumo::mailFileName(number), name);
}

// Pins the exact header block the writer produces. Field names are padded to column ten. Each
// further address goes on a continuation line indented ten spaces. A name containing a dot is
// quoted, and an address without a name is written as bare angle brackets. Return-Receipt-To
// repeats the sender's address, Low priority is "X-Priority: 5", and extra headers keep their
// order before Subject and the MIME lines.
void TstMessage::headerBlockLayout()
{
    TmsMessage m;
    m.from = {QStringLiteral("J. Doe"), QStringLiteral("jdoe@example.com")};
    m.to = {{QStringLiteral("Mary Major"), QStringLiteral("mary@example.com")},
            {QString(), QStringLiteral("plain@example.com")},
            {QStringLiteral("Tom Reader"), QStringLiteral("tom@example.org")}};
    m.cc = {{QStringLiteral("Carl Copy"), QStringLiteral("carl@example.com")}};
    m.bcc = {{QStringLiteral("Blind One"), QStringLiteral("b1@example.com")},
             {QStringLiteral("Blind Two"), QStringLiteral("b2@example.com")}};
    m.returnReceipt = true;
    m.priority = TmsMessage::Priority::Low;
    m.date = QStringLiteral("Sat, 12 Dec 2026 23:56:38 +0000");
    m.extraHeaders = {{"X-Mailer", QStringLiteral("Vumo Office")},
                      {"Date", m.date},
                      {"Message-ID", QStringLiteral("<1@example.com>")}};
    m.subject = QStringLiteral("Layout");
    m.body = {QStringLiteral("Hello")};

    const QByteArray stored = m.toBytes();
    QCOMPARE(headerBlock(stored), QByteArray("From:     \"J. Doe\" <jdoe@example.com>\r\n"
                                             "To:       Mary Major <mary@example.com>,\r\n"
                                             "          <plain@example.com>,\r\n"
                                             "          Tom Reader <tom@example.org>\r\n"
                                             "CC:       Carl Copy <carl@example.com>\r\n"
                                             "BCC:      Blind One <b1@example.com>,\r\n"
                                             "          Blind Two <b2@example.com>\r\n"
                                             "Return-Receipt-To: <jdoe@example.com>\r\n"
                                             "X-Priority: 5\r\n"
                                             "X-Mailer: Vumo Office\r\n"
                                             "Date: Sat, 12 Dec 2026 23:56:38 +0000\r\n"
                                             "Message-ID: <1@example.com>\r\n"
                                             "Subject: Layout\r\n"
                                             "Mime-Version: 1.0\r\n"
                                             "Content-Type: text/plain; charset=utf-8\r\n"
                                             "Content-Transfer-Encoding: 7bit\r\n"));
    // The blank line separates the headers from the body, and each body line ends in CRLF.
    QVERIFY(stored.endsWith("\r\n\r\nHello\r\n"));

    // The text for the SMTP server is the same without the BCC lines.
    QByteArray withoutBcc = stored;
    // The expected SMTP text is built by cutting exactly the two BCC lines out of the stored text,
    // so everything else in toBytes(false) must match byte for byte, including the order of the
    // remaining headers.
    withoutBcc.replace("BCC:      Blind One <b1@example.com>,\r\n"
                       "          Blind Two <b2@example.com>\r\n",
                       "");
    QCOMPARE(m.toBytes(false), withoutBcc);

    TmsMessage back;
    // The stored form carries the blind copies back into bcc. The SMTP form has none, yet all
    // three To entries, including the nameless one, are read back, so dropping BCC must not
    // disturb the lines around it.
    back.loadFromBytes(stored);
    QCOMPARE(describe(back.bcc), describe(m.bcc));
    back.loadFromBytes(m.toBytes(false));
    QVERIFY(back.bcc.isEmpty());
    QCOMPARE(back.to.size(), 3);
}

void TstMessage::dateFieldIsTheDateHeader()
{
    // Covers two cases. When extraHeaders has no Date, the date is written first among them. When
    // extraHeaders already holds a Date, the date field's value replaces it in place. In both
    // cases exactly one Date line results.
    TmsMessage m = baseMessage();
    // A message built in code sets only the date: it goes first among the other headers.
    m.extraHeaders = {{"X-Mailer", QStringLiteral("Vumo")}};
    m.date = QStringLiteral("Sun, 13 Dec 2026 10:00:00 +0100");
    QVERIFY(headerBlock(m.toBytes())
                .contains("\r\nDate: Sun, 13 Dec 2026 10:00:00 +0100\r\nX-Mailer: Vumo\r\n"));
    // A read message sent again with a new date: the new one, where the old one stood.
    m.extraHeaders = {{"X-Mailer", QStringLiteral("Vumo")},
                      {"Date", QStringLiteral("Sat, 12 Dec 2026 23:56:38 +0000")},
                      {"Message-ID", QStringLiteral("<1@example.com>")}};
    const QByteArray head = headerBlock(m.toBytes());
    QVERIFY(head.contains(
        "\r\nX-Mailer: Vumo\r\nDate: Sun, 13 Dec 2026 10:00:00 +0100\r\nMessage-ID: <1@"));
    QCOMPARE(head.count("Date:"), 1);
    TmsMessage back;
    back.loadFromBytes(m.toBytes());
    QCOMPARE(back.date, m.date);
    // "10:00:00 +0100" is 09:00 UTC. Comparing in UTC keeps the check independent of the zone set
    // in initTestCase.
    QCOMPARE(back.dateTime().toUTC(), QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC));
}

void TstMessage::priorityLines_data()
{
    QTest::addColumn<int>("priority");
    QTest::addColumn<QByteArray>("line");
    // Normal priority writes no X-Priority line at all, so an empty expected line means the header
    // must be absent. High and Low map to 1 and 5.
    QTest::newRow("normal") << int(TmsMessage::Priority::Normal) << QByteArray();
    QTest::newRow("high") << int(TmsMessage::Priority::High) << QByteArray("X-Priority: 1\r\n");
    QTest::newRow("low") << int(TmsMessage::Priority::Low) << QByteArray("X-Priority: 5\r\n");
}

void TstMessage::priorityLines()
{
    QFETCH(int, priority);
    QFETCH(QByteArray, line);
    TmsMessage m = baseMessage();
    m.priority = TmsMessage::Priority(priority);
    const QByteArray head = headerBlock(m.toBytes());
    if (line.isEmpty())
        QVERIFY(!head.contains("X-Priority"));
    else
        QVERIFY(head.contains("\r\n" + line));
    TmsMessage back;
    back.loadFromBytes(m.toBytes());
    // Reading back must restore the enum from the written number, and Normal from a missing line.
    QCOMPARE(int(back.priority), priority);
}

void TstMessage::displayNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written"); // the To line's address; empty: not fixed
    QTest::newRow("plain") << "John Doe" << QByteArray("John Doe <x@example.com>");
    QTest::newRow("dot") << "J. Doe" << QByteArray("\"J. Doe\" <x@example.com>");
    QTest::newRow("comma") << "Doe, John" << QByteArray("\"Doe, John\" <x@example.com>");
    QTest::newRow("colon") << "Re: Team" << QByteArray("\"Re: Team\" <x@example.com>");
    QTest::newRow("semicolon") << "A; B" << QByteArray("\"A; B\" <x@example.com>");
    QTest::newRow("angle") << "Boss <CEO>" << QByteArray("\"Boss <CEO>\" <x@example.com>");
    QTest::newRow("at sign") << "me@home" << QByteArray("\"me@home\" <x@example.com>");
    QTest::newRow("parentheses") << "Doe (work)" << QByteArray("\"Doe (work)\" <x@example.com>");
    QTest::newRow("double quote") << "Say \"hi\""
                                  << QByteArray("\"Say \\\"hi\\\"\" <x@example.com>");
    QTest::newRow("quote and dot")
        << "A. \"Bee\"" << QByteArray("\"A. \\\"Bee\\\"\" <x@example.com>");
    QTest::newRow("backslash") << "back\\slash" << QByteArray("\"back\\\\slash\" <x@example.com>");
    QTest::newRow("no name") << "" << QByteArray("<x@example.com>");
    // The non-ASCII rows leave "written" empty. The test then checks only that the header block is
    // pure ASCII and holds an encoded word, not its exact form.
    QTest::newRow("umlauts") << "Jürgen Müller" << QByteArray();
    QTest::newRow("umlaut and comma") << "Müller, Hans" << QByteArray();
    QTest::newRow("cyrillic") << "Иван Петров" << QByteArray();
}

void TstMessage::displayNames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    TmsMessage m = baseMessage();
    m.from = {name, QStringLiteral("x@example.com")};
    // The tested name is also put in From and followed by a second recipient, "Next". A name whose
    // comma, colon or quote splits it on reading changes the count from 2 or shifts the second
    // address.
    m.to = {{name, QStringLiteral("x@example.com")},
            {QStringLiteral("Next"), QStringLiteral("n@example.com")}};
    const QByteArray text = m.toBytes();
    const QByteArray head = headerBlock(text);
    if (!written.isEmpty()) {
        // The tested name is first of two recipients, so its line must end with ",\r\n" before the
        // continuation. From is always the first header, hence startsWith.
        QVERIFY2(head.contains("\r\nTo:       " + written + ",\r\n"), head.constData());
        QVERIFY(head.startsWith("From:     " + written + "\r\n"));
    } else {
        // Non-ASCII names travel as encoded words.
        for (char c : head)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        QVERIFY(head.contains("=?"));
    }
    TmsMessage back;
    back.loadFromBytes(text);
    QCOMPARE(back.to.size(), 2); // a comma or colon in a name must not split it
    QCOMPARE(back.to.at(0).name, name);
    QCOMPARE(back.to.at(0).address, QStringLiteral("x@example.com"));
    QCOMPARE(back.to.at(1).address, QStringLiteral("n@example.com"));
    QCOMPARE(back.from.name, name);
    QCOMPARE(back.from.address, QStringLiteral("x@example.com"));
}

void TstMessage::lineBreaksCannotAddHeaders_data()
{
    QTest::addColumn<int>("where");
    QTest::newRow("subject") << 0;
    QTest::newRow("display name") << 1;
    QTest::newRow("extra header value") << 2;
    QTest::newRow("address") << 3;
}

void TstMessage::lineBreaksCannotAddHeaders()
{
    QFETCH(int, where);
    // The injected text mixes CRLF and a bare LF, so both kinds of line break are tried in one
    // value.
    const QString evil = QStringLiteral("x\r\nBcc: victim@example.net\nX-Injected: 1");
    TmsMessage m = baseMessage();
    if (where == 0)
        m.subject = evil;
    else if (where == 1)
        m.to.first().name = evil;
    else if (where == 2)
        m.extraHeaders.append({"X-Note", evil});
    else
        m.to.first().address = QStringLiteral("tom@example.org\r\nX-Injected: 1");
    // What counts is what a reader sees: after reading back, neither the smuggled Bcc nor
    // X-Injected may appear as a header, and the recipient list must keep one entry. The address
    // row does not check the count, since an address with a line break need not stay a single
    // entry.
    const QByteArray text = m.toBytes();
    TmsMessage back;
    back.loadFromBytes(text);
    QVERIFY(back.bcc.isEmpty());
    for (const auto& h : back.extraHeaders)
        QVERIFY2(h.first != "X-Injected", text.constData());
    if (where != 3)
        QCOMPARE(back.to.size(), 1);
}

void TstMessage::ownHeadersInExtraAreNotWrittenTwice()
{
    TmsMessage m = baseMessage();
    m.extraHeaders.append({"Content-Type", QStringLiteral("text/html")});
    m.extraHeaders.append({"subject", QStringLiteral("other")});
    m.extraHeaders.append({"MIME-Version", QStringLiteral("1.0")});
    m.extraHeaders.append({"Bad Name", QStringLiteral("x")});
    const QByteArray head = headerBlock(m.toBytes());
    QCOMPARE(head.count("Content-Type:"), 1);
    QCOMPARE(head.toLower().count("subject:"), 1);
    QCOMPARE(head.toLower().count("mime-version:"), 1);
    QVERIFY(!head.contains("Bad Name"));
}

void TstMessage::bodyEncodings_data()
{
    // Plain short ASCII stays 7bit. Non-ASCII text, or a single 200-character line that would
    // break the line limit, switches the body to quoted-printable.
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("ascii") << QStringList{"short", "lines"} << QByteArray("7bit");
    QTest::newRow("non-ascii") << QStringList{"Grüße", "€ 5"} << QByteArray("quoted-printable");
    QTest::newRow("long line") << QStringList{QString(200, u'a')} << QByteArray("quoted-printable");
}

void TstMessage::bodyEncodings()
{
    QFETCH(QStringList, body);
    QFETCH(QByteArray, encoding);
    TmsMessage m = baseMessage();
    m.body = body;
    const QByteArray text = m.toBytes();
    QVERIFY(text.contains("\r\nContent-Type: text/plain; charset=utf-8\r\n"));
    QVERIFY(text.contains("\r\nContent-Transfer-Encoding: " + encoding + "\r\n"));
    // Every line of the file is plain ASCII within the line length limit.
    for (const QByteArray& line : text.split('\n')) {
        QVERIFY(line.size() <= 80);
        for (char c : line)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
    }
    TmsMessage back;
    back.loadFromBytes(text);
    QCOMPARE(back.body, body);
}

// With attachments the message becomes multipart/mixed. The body is the first part and each
// attachment follows as base64. The ASCII file name is written as a plain filename parameter. The
// non-ASCII name uses the RFC 2231 extended form, with UTF-8 bytes percent-encoded.
void TstMessage::attachmentParts()
{
    TmsMessage m = baseMessage();
    m.attachments = {
        {QStringLiteral("report.pdf"), QStringLiteral("application/pdf"), QByteArray("%PDF-1.4\n")},
        {QStringLiteral("Übersicht.txt"), QStringLiteral("text/plain"), QByteArray("text\n")}};
    const QByteArray text = m.toBytes();
    QVERIFY(text.contains("\r\nContent-Type: multipart/mixed;"));
    // The text part comes first, then each attachment as base64 with a disposition.
    const qsizetype textAt = text.indexOf("Content-Type: text/plain; charset=utf-8");
    const qsizetype pdfAt = text.indexOf("Content-Type: application/pdf");
    QVERIFY(textAt > 0 && pdfAt > textAt);
    QCOMPARE(text.count("Content-Transfer-Encoding: base64"), 2);
    QVERIFY(text.contains("Content-Disposition: attachment; filename=report.pdf"));
    QVERIFY(text.contains("filename*=UTF-8''%C3%9Cbersicht.txt"));
    QVERIFY(text.contains("JVBERi0xLjQK")); // "%PDF-1.4\n" in base64
}

// Rows come in two kinds: messages built field by field, and messages made by reading received
// header text through the lambda below. Each row must survive write, read and write again
// unchanged.
void TstMessage::roundTrip_data()
{
    QTest::addColumn<TmsMessage>("message");

    QTest::newRow("plain") << baseMessage();
    {
        TmsMessage m = baseMessage();
        m.subject = QStringLiteral("Grüße aus Köln – Ærøskøbing ✓");
        m.from = {QStringLiteral("Jürgen Müller"), QStringLiteral("j@example.de")};
        m.to = {{QStringLiteral("Doe, John"), QStringLiteral("john@example.com")},
                {QStringLiteral("Re: Team"), QStringLiteral("team@example.com")},
                {QStringLiteral("J. R. R."), QStringLiteral("jrr@example.com")},
                {QStringLiteral("Say \"hi\""), QStringLiteral("hi@example.com")},
                {QString(), QStringLiteral("bare@example.com")}};
        m.cc = {{QStringLiteral("Иван, Петров"), QStringLiteral("ivan@example.ru")}};
        m.bcc = {{QStringLiteral("Hidden Reader"), QStringLiteral("hidden@example.com")}};
        // Empty lines inside the body and at its end, plus the signature separator "-- " with its
        // trailing space, must come back exactly.
        m.body = {QStringLiteral("Hallo,"), QString(), QStringLiteral("schöne Grüße"),
                  QStringLiteral("-- "), QString()};
        QTest::newRow("non-ascii and special names") << m;
    }
    {
        TmsMessage m = baseMessage();
        m.returnReceipt = true;
        m.priority = TmsMessage::Priority::High;
        m.extraHeaders.append({"X-Mailer", QStringLiteral("Vumo Office 1.6")});
        m.extraHeaders.append({"In-Reply-To", QStringLiteral("<0@example.com>")});
        m.extraHeaders.append({"X-Comment", QStringLiteral("Ümlaut in a header")});
        QTest::newRow("receipt, priority, extra headers") << m;
    }
    {
        TmsMessage m = baseMessage();
        m.attachments = {{QStringLiteral("data.bin"), QStringLiteral("application/octet-stream"),
                          binaryData(5000)},
                         {QStringLiteral("März Bericht.pdf"), QStringLiteral("application/pdf"),
                          QByteArray("%PDF-1.4 body\n")},
                         {QStringLiteral("notes.txt"), QStringLiteral("text/plain"),
                          QByteArray("line one\r\nline two\r\n")},
                         {QStringLiteral("../../etc/passwd"), QStringLiteral("text/plain"),
                          QByteArray("kept as received")},
                         {QStringLiteral("empty.dat"), QStringLiteral("application/octet-stream"),
                          QByteArray()}};
        QTest::newRow("several attachments, binary") << m;
    }
    {
        TmsMessage m = baseMessage();
        // UU encoding is tried with two attachments of different sizes and binary contents.
        m.encoding = TmsMessage::Encoding::UU;
        m.attachments = {
            {QStringLiteral("data.bin"), QStringLiteral("application/octet-stream"),
             binaryData(1000)},
            {QStringLiteral("picture.png"), QStringLiteral("image/png"), binaryData(46)}};
        QTest::newRow("uuencoded ascii") << m;
        // m is changed after the first row is added. QTest keeps a copy of each value at the time
        // it is streamed, so the "ascii" row keeps the shorter body.
        m.body.append(QStringLiteral("Grüße"));
        QTest::newRow("uuencoded non-ascii") << m;
    }
    {
        TmsMessage m = baseMessage();
        m.contentType = QStringLiteral("text/html");
        m.body = {QStringLiteral("<p>Caf\u00e9</p>"), QStringLiteral("<br>")};
        QTest::newRow("html body") << m;
    }
    {
        // A default message with only a recipient. Empty date, subject and sender must read back
        // empty and not be filled with defaults.
        TmsMessage m;
        m.to = {{QString(), QStringLiteral("someone@example.com")}};
        m.body = {QStringLiteral("no date, no subject, no sender")};
        QTest::newRow("no date, subject or from") << m;
    }
    {
        TmsMessage m = baseMessage();
        // Both the subject and the twelve references exceed one header line, so the writer must
        // fold them and the reader must unfold them to the same value, spaces included.
        m.subject = QStringLiteral("A subject that is long enough to be folded over two or "
                                   "three lines of the header block by the writer, surely");
        QString refs;
        for (int i = 0; i < 12; ++i)
            refs += QStringLiteral("<reference-%1@example.org> ").arg(i);
        m.extraHeaders.append({"References", refs.trimmed()});
        QTest::newRow("folded long headers") << m;
    }
    {
        TmsMessage m = baseMessage();
        // Each line is a trap for some part of the codec. The 3000-character line needs soft
        // breaks. Trailing spaces must survive. "=3D" must stay literal text rather than be taken
        // as an escape. A lone "." and a line starting with "From" must stay as they are. "begin
        // 644 ..." without a block must stay text and not become a uuencoded attachment.
        m.body = {QString(3000, u'x'),
                  QStringLiteral("trailing spaces   "),
                  QStringLiteral("=3D not an escape"),
                  QStringLiteral("."),
                  QStringLiteral("From the start"),
                  QStringLiteral("begin 644 not a block")};
        QTest::newRow("awkward body lines") << m;
    }
    {
        // Long enough for several encoded words, each ending in base64 padding.
        TmsMessage m = baseMessage();
        m.subject = QStringLiteral("Привет, это очень длинная тема письма, которая должна быть "
                                   "разбита на несколько закодированных слов");
        m.from.name = QStringLiteral("Александр Сергеевич Пушкин-Гончаров, поэт и писатель");
        m.extraHeaders.append({"X-Note", m.subject});
        QTest::newRow("long non-ascii subject and name") << m;
    }
    {
        TmsMessage m = baseMessage();
        // Text that only looks like an encoded word must come back literally rather than be
        // decoded. A '=' inside a non-ASCII name must survive encoding, and a 150-character word
        // has no space to fold at.
        m.subject = QStringLiteral("literal =?utf-8?q?x?= is not an encoded word");
        m.from.name = QStringLiteral("=?utf-8?q?Fake?= Name");
        m.to.first().name = QStringLiteral("Müller = Meier");
        m.extraHeaders.append({"X-Token", QString(150, u'k') + QStringLiteral(" end")});
        QTest::newRow("encoded-word lookalikes, long word") << m;
    }
    {
        TmsMessage m = baseMessage();
        m.attachments = {
            {QStringLiteral("forwarded.eml"), QStringLiteral("message/rfc822"),
             QByteArray("From: a@example.com\r\nSubject: inner\r\n"
                        "Content-Type: multipart/mixed; boundary=inner\r\n\r\n"
                        "--inner\r\n\r\ninner text\r\n--inner--\r\n")},
            {QStringLiteral("after.txt"), QStringLiteral("text/plain"), QByteArray("after\n")}};
        QTest::newRow("nested message with its own parts") << m;
    }
    {
        TmsMessage m = baseMessage();
        // Names with an empty address take the "Name <>" form seen in delivery reports.
        m.from = {QStringLiteral("MAILER DAEMON"), QString()};
        m.to.append({QStringLiteral("Post.Master"), QString()});
        m.cc = {{QStringLiteral("Nobody"), QString()}};
        QTest::newRow("names with the empty address") << m;
    }
    {
        TmsMessage m = baseMessage();
        m.from.address = QStringLiteral("\"jane sender\"@example.com");
        m.to.append({QStringLiteral("Tom, Jr."), QStringLiteral("\"tom  reader\"@example.org")});
        QTest::newRow("quoted local parts with spaces") << m;
    }
    // Received forms: what is read from them must write and read back the same.
    auto received = [](const QByteArray& headers) {
        TmsMessage m;
        m.loadFromBytes(headers + "Subject: Undelivered Mail\r\n\r\nThe report.\r\n");
        return m;
    };
    QTest::newRow("received delivery report") << received("From: MAILER DAEMON <>\r\n"
                                                          "To: jane@example.com\r\n");
    QTest::newRow("received groups") << received("From: undisclosed-recipients:;\r\n"
                                                 "To: undisclosed-recipients:;\r\n"
                                                 "Cc: Team: a@example.com, B <b@example.com>;\r\n");
    // A name with no address, quoted local parts with spaces, more than one sender.
    QTest::newRow("received names without an address")
        << received("From: jane@example.com\r\n"
                    "To: Jane Doe, undisclosed-recipients: ;, tom@example.org\r\n"
                    "Cc: Nobody <>, Friends:;\r\n");
    QTest::newRow("received quoted local parts with spaces")
        << received("From: \"John Q. Public\"@example.com\r\n"
                    "To: \"jane doe\"@example.org, Tom <\"tom  smith, jr\"@example.org>\r\n"
                    "Cc: Team: \"x y\"@example.com, \"a\\\" b\"@example.com;\r\n");
    QTest::newRow("received two senders")
        << received("From: Jane <jane@example.com>, \"a b\"@example.com\r\n"
                    "Sender: jane@example.com\r\nTo: tom@example.org\r\n");
    QTest::newRow("received two From headers")
        << received("From: a@example.com\r\nFrom: B <b@example.com>\r\n"
                    "To: tom@example.org\r\n");
    QTest::newRow("received comment as name")
        << received("From: postmaster@example.org (Mail Delivery Subsystem)\r\n"
                    "To: jane@example.com (Jane), tom@example.org\r\n");
    // A default message must also write and read back as itself.
    QTest::newRow("empty") << TmsMessage();
}

// Rows are checked in two steps: the fields read back must equal those written, and writing what
// was read must give the first text again byte for byte, so repeated saves never drift.
void TstMessage::roundTrip()
{
    QFETCH(TmsMessage, message);
    const QByteArray first = message.toBytes();
    TmsMessage back;
    back.loadFromBytes(first);
    compareFields(back, message);
    // A second write of what was read is the same text, byte for byte.
    QCOMPARE(back.toBytes(), first);
}

// Address headers as other mailers write them: what the fields hold, and the lines the
// stored form begins with. A header the fields cannot hold is written as it came.
void TstMessage::receivedAddressHeaders_data()
{
    // The from, to and cc columns use describe's "[name|address]" form, where "[|]" is an empty
    // sender. Rows whose header cannot be expressed by the fields expect it in "written" exactly
    // as it came, while the fields still hold what could be taken from it.
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QByteArray>("written"); // the stored header block before the subject

    QTest::newRow("name with the empty address")
        << QByteArray("From: MAILER DAEMON <>\r\n") << "[MAILER DAEMON|]"
        << ""
        << "" << QByteArray("From:     MAILER DAEMON <>\r\n");
    // The space inside "< >" is dropped and the quotes go, because the name has no character that
    // needs them.
    QTest::newRow("quoted name with the empty address")
        << QByteArray("From: \"Mail Delivery System\" < >\r\n") << "[Mail Delivery System|]"
        << ""
        << "" << QByteArray("From:     Mail Delivery System <>\r\n");
    // On writing, only the non-ASCII word is encoded again, so the written form differs from the
    // received one but reads back to the same name.
    QTest::newRow("encoded name with the empty address")
        << QByteArray("From: =?UTF-8?B?TWFpbCBEw6ltb24=?= <>\r\n") << "[Mail Démon|]"
        << ""
        << "" << QByteArray("From:     Mail =?UTF-8?b?RMOpbW9u?= <>\r\n");
    QTest::newRow("empty address alone") << QByteArray("From: <>\r\n") << "[|]"
                                         << ""
                                         << "" << QByteArray("From:     <>\r\n");
    // The old "address (comment)" form is read with the comment as the display name and is written
    // in the usual "Name <address>" form.
    QTest::newRow("legacy comment form")
        << QByteArray("From: postmaster@example.org (Mail Delivery Subsystem)\r\n")
        << "[Mail Delivery Subsystem|postmaster@example.org]"
        << ""
        << "" << QByteArray("From:     Mail Delivery Subsystem <postmaster@example.org>\r\n");
    // "<>" inside a quoted name or a comment must not be taken as an empty address. The trailing
    // comment is dropped when writing.
    QTest::newRow("\"<>\" inside a quoted name and a comment")
        << QByteArray("From: \"a <> b\" <ab@example.com> (c <> d)\r\n") << "[a <> b|ab@example.com]"
        << ""
        << "" << QByteArray("From:     \"a <> b\" <ab@example.com>\r\n");
    QTest::newRow("empty group")
        << QByteArray("From: jane@example.com\r\nTo: undisclosed-recipients:;\r\n")
        << "[|jane@example.com]"
        << ""
        << ""
        << QByteArray("From:     <jane@example.com>\r\nTo:       undisclosed-recipients:;\r\n");
    // A group with members fills the To field with its members but keeps the header as it came,
    // because the fields have no place for the group name.
    QTest::newRow("group with members")
        << QByteArray("To: Team: a@example.com, B <b@example.com>;\r\n") << "[|]"
        << "[|a@example.com] [B|b@example.com]"
        << "" << QByteArray("To:       Team: a@example.com, B <b@example.com>;\r\n");
    QTest::newRow("group as sender") << QByteArray("From: undisclosed-recipients:;\r\n") << "[|]"
                                     << ""
                                     << "" << QByteArray("From:     undisclosed-recipients:;\r\n");
    // With two senders the from field holds only the first, so the header is kept whole.
    QTest::newRow("two senders") << QByteArray("From: a@example.com, B <b@example.com>\r\n")
                                 << "[|a@example.com]"
                                 << ""
                                 << ""
                                 << QByteArray("From:     a@example.com, B <b@example.com>\r\n");
    QTest::newRow("names with the empty address among recipients")
        << QByteArray("To: MAILER DAEMON <>, c@example.com\r\nCc: Nobody <>\r\n") << "[|]"
        << "[MAILER DAEMON|] [|c@example.com]"
        << "[Nobody|]"
        << QByteArray("To:       MAILER DAEMON <>,\r\n          <c@example.com>\r\n"
                      "CC:       Nobody <>\r\n");
    QTest::newRow("a name without any address")
        << QByteArray("To: Jane Doe, tom@example.org\r\n") << "[|]"
        << "[|tom@example.org]"
        << "" << QByteArray("To:       Jane Doe, tom@example.org\r\n");
    QTest::newRow("quoted local parts with spaces")
        << QByteArray("From: \"John Q. Public\"@example.com\r\n"
                      "To: Tom <\"tom  smith, jr\"@example.org>, d@example.com\r\n")
        << "[|\"John Q. Public\"@example.com]"
        << "[Tom|\"tom  smith, jr\"@example.org] [|d@example.com]"
        << ""
        << QByteArray("From:     <\"John Q. Public\"@example.com>\r\n"
                      "To:       Tom <\"tom  smith, jr\"@example.org>,\r\n"
                      "          <d@example.com>\r\n");
    QTest::newRow("an entry that is no address")
        << QByteArray("To: c@example.com, Name <@>\r\n") << "[|]"
        << "[|c@example.com]"
        << "" << QByteArray("To:       c@example.com, Name <@>\r\n");
    QTest::newRow("two To headers, one a group")
        << QByteArray("To: a@example.com\r\nTo: undisclosed-recipients:;\r\n") << "[|]"
        << "[|a@example.com]"
        << "" << QByteArray("To:       a@example.com\r\nTo:       undisclosed-recipients:;\r\n");
    // A kept header is unfolded on reading and folded again by the writer at its own point: here
    // after carol, with a one-space continuation instead of the received break.
    QTest::newRow("long group, folded")
        << QByteArray("To: Project team: alice@example.com, bob@example.com,\r\n"
                      " carol@example.com, dave@example.com, erin@example.com;\r\n")
        << "[|]"
        << "[|alice@example.com] [|bob@example.com] [|carol@example.com] "
           "[|dave@example.com] [|erin@example.com]"
        << ""
        << QByteArray("To:       Project team: alice@example.com, bob@example.com, "
                      "carol@example.com,\r\n dave@example.com, erin@example.com;\r\n");
    // The raw 8-bit byte in a group is read as Latin-1, and the kept header is written out in
    // UTF-8.
    QTest::newRow("8-bit name in a group")
        << QByteArray("To: Gruppe: J\xfcrgen <j@example.de>;\r\n") << "[|]"
        << "[Jürgen|j@example.de]"
        << "" << QByteArray("To:       Gruppe: J\xc3\xbcrgen <j@example.de>;\r\n");
    // Reply-To is text among the other headers: written as it came in either form.
    QTest::newRow("reply-to")
        << QByteArray("Reply-To: MAILER DAEMON <>\r\nReply-To: undisclosed-recipients:;\r\n")
        << "[|]"
        << ""
        << "" << QByteArray("Reply-To: MAILER DAEMON <>\r\nReply-To: undisclosed-recipients:;\r\n");
}

void TstMessage::receivedAddressHeaders()
{
    QFETCH(QByteArray, headers);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QByteArray, written);
    TmsMessage m;
    // The fixed Subject line marks where "written" ends: everything stored before it is compared.
    m.loadFromBytes(headers + "Subject: s\r\n\r\nbody\r\n");
    QCOMPARE(describe({m.from}), from);
    QCOMPARE(describe(m.to), to);
    QCOMPARE(describe(m.cc), cc);
    const QByteArray stored = m.toBytes();
    QCOMPARE(stored.left(stored.indexOf("Subject: s\r\n")), written);

    TmsMessage back;
    back.loadFromBytes(stored);
    compareFields(back, m);
    QCOMPARE(back.toBytes(), stored);
    // The text for an SMTP server keeps them too.
    QCOMPARE(back.toBytes(false), stored);
}

// A header kept as it came stands for the field only while the field is as read: a new
// value is written in our own form.
void TstMessage::keptAddressHeaderGivesWayToChanges()
{
    // From, To and CC all arrive in forms that can only be kept as received text. Changing or
    // clearing a field must drop its kept text and write the new value in the usual form.
    TmsMessage m;
    m.loadFromBytes("From: undisclosed-recipients:;\r\nTo: undisclosed-recipients:;\r\n"
                    "Cc: Team: a@example.com;\r\nBcc: Hidden: h@example.com;\r\n\r\nbody\r\n");
    m.from = {QStringLiteral("Jane"), QStringLiteral("jane@example.com")};
    m.to = {{QString(), QStringLiteral("tom@example.org")}};
    m.cc.clear();
    // The kept Bcc group "Hidden:" has its member read into bcc. Appending one more address turns
    // the header into the plain two-entry form, without the group name.
    m.bcc.append({QString(), QStringLiteral("more@example.com")});
    const QByteArray head = headerBlock(m.toBytes());
    QVERIFY2(!head.contains("undisclosed") && !head.contains("Team") && !head.contains("Hidden"),
             head.constData());
    QVERIFY(head.startsWith("From:     Jane <jane@example.com>\r\n"
                            "To:       <tom@example.org>\r\n"
                            "BCC:      <h@example.com>,\r\n"
                            "          <more@example.com>\r\n"));
    // Loading another message forgets what was kept.
    m.loadFromBytes("To: undisclosed-recipients:;\r\n\r\nbody\r\n");
    m.loadFromBytes("Subject: plain\r\n\r\nbody\r\n");
    QVERIFY(!m.toBytes().contains("undisclosed"));
}

void TstMessage::pythonFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("body");
    // Each entry is "name|type|size". A size of -1 skips the length check, which is used for the
    // nested message because its bytes are checked separately.
    QTest::addColumn<QStringList>("attachments"); // name|type|size
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("uu");

    const QStringList none;
    QTest::newRow("utf-8 plain") << "utf8_plain.eml"
                                 << "Grüße aus Köln – ein Test"
                                 << QStringList{"Hallo Welt,", "schöne Grüße.", "", "-- ", "Jürgen"}
                                 << none << "text/plain" << false;
    QTest::newRow("attachments") << "attachments.eml"
                                 << "Attachments three" << QStringList{"See the files."}
                                 << QStringList{"data.bin|application/octet-stream|768",
                                                "Übersicht März.txt|text/plain|22",
                                                "../report.pdf|application/pdf|14"}
                                 << "text/plain" << false;
    QTest::newRow("alternative") << "alternative.eml"
                                 << "Alternative parts"
                                 << QStringList{"Plain version.", "Second line."} << none
                                 << "text/plain" << false;
    QTest::newRow("html only") << "html_only.eml"
                               << "Only HTML"
                               << QStringList{"<p>Café &amp; more</p>", "<p>Line two</p>"} << none
                               << "text/html" << false;
    QTest::newRow("nested message")
        << "rfc822.eml"
        << "Forwarded message" << QStringList{"Forwarding this."}
        << QStringList{"message.eml|message/rfc822|-1"} << "text/plain" << false;
    // The fixture holds a uuencoded block in plain text. Loading must take it out as an
    // attachment, set the encoding to UU, and leave the empty lines around it in the body.
    QTest::newRow("uuencoded") << "uuencoded.eml"
                               << "Uuencoded" << QStringList{"Here is the file.", "", "", "Bye."}
                               << QStringList{"data.bin|application/octet-stream|768"}
                               << "text/plain" << true;
    QTest::newRow("no date, subject, from")
        << "bare.eml" << QString() << QStringList{"No date, no subject, no sender."} << none
        << "text/plain" << false;
    QTest::newRow("folded")
        << "folded.eml"
        << "A subject long enough that the generator has to fold it over more than one line "
           "of the header block, with ümlauts near the end too"
        << QStringList{"Folded headers."} << none << "text/plain" << false;
    // A Latin-1 fixture must decode to the same accented text as the UTF-8 one.
    QTest::newRow("latin-1") << "latin1.eml"
                             << "Café crème" << QStringList{"Café crème brûlée."} << none
                             << "text/plain" << false;
}

void TstMessage::pythonFixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, subject);
    QFETCH(QStringList, body);
    QFETCH(QStringList, attachments);
    QFETCH(QString, contentType);
    QFETCH(bool, uu);

    TmsMessage m;
    QString error;
    QVERIFY2(m.loadFromFile(dataPath(QStringLiteral("python/") + file), &error), qPrintable(error));
    QCOMPARE(m.subject, subject);
    QCOMPARE(m.body, body);
    QCOMPARE(m.contentType, contentType);
    QCOMPARE(m.encoding == TmsMessage::Encoding::UU, uu);
    QCOMPARE(m.attachments.size(), attachments.size());
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        const QStringList want = attachments.at(i).split(u'|');
        QCOMPARE(m.attachments.at(i).fileName, want.at(0));
        QCOMPARE(m.attachments.at(i).contentType, want.at(1));
        // Only the data length is checked here. The contents of some attachments are checked
        // further down.
        if (want.at(2) != u"-1")
            QCOMPARE(m.attachments.at(i).data.size(), want.at(2).toInt());
    }
    // bare.eml has no sender, date or subject, and its only extra header is X-Mailer. All the
    // other fixtures share the same sender, recipients, CC and date.
    if (file == u"bare.eml") {
        QCOMPARE(describe({m.from}), describe({MailAddress()}));
        QVERIFY(m.date.isEmpty());
        QVERIFY(!m.dateTime().isValid());
        QCOMPARE(describe(m.to), QStringLiteral("[|someone@example.com]"));
        QCOMPARE(describe(m.extraHeaders), QStringLiteral("X-Mailer: fixture"));
    } else {
        QCOMPARE(describe({m.from}), QStringLiteral("[Jürgen Müller|juergen@example.de]"));
        QCOMPARE(describe(m.to),
                 QStringLiteral("[Doe, John|john@example.com] [|plain@example.com]"));
        // A CC name with a colon and quotes must be read as one entry.
        QCOMPARE(describe(m.cc), QStringLiteral("[Dr. Who: \"The\" Doctor|who@example.org]"));
        QCOMPARE(m.date, QStringLiteral("Sat, 12 Dec 2026 23:56:38 +0100"));
        // "23:56:38 +0100" is 22:56:38 UTC on the same day.
        QCOMPARE(m.dateTime().toUTC(), QDateTime(QDate(2026, 12, 12), QTime(22, 56, 38), Qt::UTC));
        // The Date and Message-ID headers are kept as the first two extra headers, which is the
        // order baseMessage mirrors.
        QCOMPARE(m.extraHeaders.at(0).first, QByteArray("Date"));
        QCOMPARE(m.extraHeaders.at(1).first, QByteArray("Message-ID"));
    }
    if (file == u"attachments.eml") {
        // The expected contents are the byte values 0 to 255 three times over, which is the 768
        // given in the size column.
        QByteArray all;
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < 256; ++b)
                all += char(b);
        QCOMPARE(m.attachments.at(0).data, all);
        QCOMPARE(m.attachments.at(1).data, QByteArray("Zeile eins\nZeile zwei\n"));
    }
    if (file == u"uuencoded.eml")
        QCOMPARE(m.attachments.at(0).data.left(4), QByteArray("\x00\x01\x02\x03", 4));
    if (file == u"rfc822.eml") {
        // The nested message is kept byte for byte as it came.
        const QByteArray raw = readFile(dataPath(QStringLiteral("python/rfc822.eml")));
        // The slice runs from the inner From line up to the CRLF before the closing outer
        // boundary, so the nested message must be kept exactly as sent, neither decoded nor
        // re-encoded.
        const qsizetype from = raw.indexOf("From: inner@example.net");
        const qsizetype to = raw.indexOf("\r\n--==fixture-fwd==--");
        QCOMPARE(m.attachments.at(0).data, raw.mid(from, to - from));
        TmsMessage inner;
        inner.loadFromBytes(m.attachments.at(0).data);
        QCOMPARE(inner.subject, QStringLiteral("Inner message"));
        QCOMPARE(inner.body, QStringList{QStringLiteral("The forwarded text.")});
    }

    // Stored re-encoded: the stored text reads back to the same fields and is stable.
    const QByteArray stored = m.toBytes();
    TmsMessage back;
    back.loadFromBytes(stored);
    compareFields(back, m);
    QCOMPARE(back.toBytes(), stored);
}

void TstMessage::encodedWordRuns_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("fromName");
    QTest::addColumn<QString>("fileName");
    // Adjacent base64 words, each padded: what most mailers write for long text.
    const QByteArray run = "=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHfDtnJsZA==?=";
    QTest::newRow("subject") << QByteArray("Subject: " + run + "\r\n\r\nx\r\n") << "Hello wörld"
                             << QString() << QString();
    QTest::newRow("folded subject")
        << QByteArray("Subject: =?UTF-8?B?SGVsbG8=?=\r\n =?UTF-8?B?IHfDtnJsZA==?=\r\n\r\nx\r\n")
        << "Hello wörld" << QString() << QString();
    QTest::newRow("display name") << QByteArray("From: " + run + " <a@example.com>\r\n\r\nx\r\n")
                                  << QString() << "Hello wörld" << QString();
    QTest::newRow("attachment name")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nbody\r\n--b\r\n"
                      "Content-Type: application/pdf; name=\"" +
                      run + "\"\r\n\r\ndata\r\n--b--\r\n")
        << QString() << QString() << "Hello wörld";
    // Encoded words in different charsets, written with a lower-case "b", must still join into one
    // text.
    QTest::newRow("lower-case b, mixed charsets")
        << QByteArray("Subject: =?utf-8?b?SGVsbG8=?= =?iso-8859-1?b?IHf2cmxk?=\r\n\r\nx\r\n")
        << "Hello wörld" << QString() << QString();
}

void TstMessage::encodedWordRuns()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, subject);
    QFETCH(QString, fromName);
    QFETCH(QString, fileName);
    TmsMessage m;
    m.loadFromBytes(text);
    // The columns use a null QString to mean "not checked". isNull is used rather than isEmpty, so
    // an expected empty string would still be compared.
    if (!subject.isNull())
        QCOMPARE(m.subject, subject);
    if (!fromName.isNull())
        QCOMPARE(m.from.name, fromName);
    if (!fileName.isNull()) {
        QCOMPARE(m.attachments.size(), 1);
        QCOMPARE(m.attachments.first().fileName, fileName);
    }
}

void TstMessage::uuBlocksInReceivedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("firstData");

    // "hello\n" uuencoded.
    const QByteArray block = "begin 644 hello.txt\n&:&5L;&\\*\n`\nend\n";
    QTest::newRow("inside a plain message")
        << QByteArray("From: a@example.com\nSubject: uu\n\nBefore\n" + block + "After\n")
        << QStringList{"Before", "After"} << QStringList{"hello.txt"} << QByteArray("hello\n");
    QTest::newRow("two blocks, text between")
        << QByteArray("From: a@example.com\n\nA\n" + block + "B\n" +
                      QByteArray(block).replace("hello.txt", "two.txt") + "C\n")
        << QStringList{"A", "B", "C"} << QStringList{"hello.txt", "two.txt"}
        << QByteArray("hello\n");
    QTest::newRow("inside a multipart text part")
        << QByteArray("From: a@example.com\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                      "Content-Type: text/plain\n\nSee\n" +
                      block + "--b--\n")
        << QStringList{"See"} << QStringList{"hello.txt"} << QByteArray("hello\n");
    // A block with no "end" line must stay ordinary body text, with no attachment and nothing
    // lost.
    QTest::newRow("begin without end stays text")
        << QByteArray("From: a@example.com\n\nbegin 644 plan.txt\n&:&5L;&\\*\n")
        << QStringList{"begin 644 plan.txt", "&:&5L;&\\*"} << QStringList{} << QByteArray();
    // Lines between "begin" and "end" that are not uuencoded data mean the block is not taken: all
    // three lines stay in the body.
    QTest::newRow("prose between begin and end stays text")
        << QByteArray("From: a@example.com\n\nbegin 644 meeting notes\nwe talked a lot\nend\n")
        << QStringList{"begin 644 meeting notes", "we talked a lot", "end"} << QStringList{}
        << QByteArray();
    QTest::newRow("file name with path kept")
        << QByteArray("From: a@example.com\n\n" + QByteArray(block).replace("hello.txt", "../x y"))
        << QStringList{} << QStringList{"../x y"} << QByteArray("hello\n");
}

// For each row, the body is the text with the blocks removed, the attachments keep the names from
// the "begin" lines in order, and the first block's data is decoded.
void TstMessage::uuBlocksInReceivedText()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, body);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, firstData);
    TmsMessage m;
    m.loadFromBytes(text);
    QCOMPARE(m.body, body);
    QStringList got;
    for (const MailAttachment& a : m.attachments)
        got << a.fileName;
    QCOMPARE(got, names);
    if (!names.isEmpty())
        QCOMPARE(m.attachments.first().data, firstData);
    // Re-encoded and read again the attachments and the text survive.
    TmsMessage back;
    // Reading back the re-encoded message must give equal fields, including the encoding that
    // loading chose.
    back.loadFromBytes(m.toBytes());
    compareFields(back, m);
}

void TstMessage::headerLinesAfterLoad()
{
    TmsMessage m;
    // After a load, headerLines gives the received headers unfolded but not decoded: encoded words
    // stay as written. This fixture gives exactly 11 lines, ending with MIME-Version.
    QVERIFY(m.loadFromFile(dataPath(QStringLiteral("python/folded.eml"))));
    const QStringList lines = m.headerLines();
    QCOMPARE(lines.first(),
             QStringLiteral("From: =?utf-8?q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.de>"));
    QVERIFY(lines.contains(
        QStringLiteral("References: <ref-00@example.org> <ref-01@example.org> <ref-02@example.org> "
                       "<ref-03@example.org> <ref-04@example.org> <ref-05@example.org> "
                       "<ref-06@example.org> <ref-07@example.org>")));
    QCOMPARE(lines.last(), QStringLiteral("MIME-Version: 1.0"));
    QCOMPARE(lines.size(), 11);

    // Raw 8-bit header text: UTF-8 when valid, else Latin-1.
    m.loadFromBytes("Subject: caf\xc3\xa9\r\nX-Old: caf\xe9\r\n\r\nbody\r\n");
    QCOMPARE(m.headerLines(),
             (QStringList{QStringLiteral("Subject: café"), QStringLiteral("X-Old: café")}));
    QCOMPARE(m.subject, QStringLiteral("café"));
    QCOMPARE(m.extraHeaders.value(0).second, QStringLiteral("café"));
}

void TstMessage::headerLinesAfterWrite()
{
    // After toBytes, headerLines gives the written header lines: column padding kept, a folded
    // line joined with a single space, and BCC included.
    TmsMessage m = baseMessage();
    m.to.append({QStringLiteral("Second"), QStringLiteral("second@example.com")});
    m.bcc = {{QString(), QStringLiteral("hidden@example.com")}};
    const QByteArray stored = m.toBytes();
    const QStringList written = m.headerLines();
    QCOMPARE(written.value(0), QStringLiteral("From:     Jane Sender <jane@example.com>"));
    QCOMPARE(written.value(1), QStringLiteral("To:       Tom Reader <tom@example.org>, "
                                              "Second <second@example.com>"));
    QCOMPARE(written.value(2), QStringLiteral("BCC:      <hidden@example.com>"));
    QCOMPARE(written.last(), QStringLiteral("Content-Transfer-Encoding: 7bit"));
    // The text for the server does not change what "Show Full Headers" shows.
    m.toBytes(false);
    QCOMPARE(m.headerLines(), written);
    TmsMessage back;
    back.loadFromBytes(stored);
    // Loading the stored text gives the same lines, so the view of a saved message matches what
    // was written.
    QCOMPARE(back.headerLines(), written);
}

void TstMessage::dateTime_data()
{
    QTest::addColumn<QString>("header");
    // An invalid QDateTime marks a header that must not parse.
    QTest::addColumn<QDateTime>("utc"); // invalid: unreadable
    auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    QTest::newRow("utc") << "Sat, 12 Dec 2026 23:56:38 +0000" << utc(2026, 12, 12, 23, 56, 38);
    QTest::newRow("east") << "Sat, 12 Dec 2026 23:56:38 +0100" << utc(2026, 12, 12, 22, 56, 38);
    // "-0530" adds 5:30 to reach UTC, so 23:56:38 becomes 05:26:38 on the 13th.
    QTest::newRow("west, half hour")
        << "Sat, 12 Dec 2026 23:56:38 -0530" << utc(2026, 12, 13, 5, 26, 38);
    QTest::newRow("far east") << "Sun, 13 Dec 2026 08:56:38 +0900" << utc(2026, 12, 12, 23, 56, 38);
    QTest::newRow("no weekday") << "12 Dec 2026 23:56:38 +0200" << utc(2026, 12, 12, 21, 56, 38);
    QTest::newRow("no seconds") << "Sat, 12 Dec 2026 23:56 +0000" << utc(2026, 12, 12, 23, 56, 0);
    // The zone name "EST" is taken as -0500, so 23:56:38 becomes 04:56:38 UTC the next day.
    QTest::newRow("zone name") << "Sat, 12 Dec 2026 23:56:38 EST" << utc(2026, 12, 13, 4, 56, 38);
    // The two-digit year "26" is read as 2026.
    QTest::newRow("two-digit year")
        << "Sat, 12 Dec 26 23:56:38 +0000" << utc(2026, 12, 12, 23, 56, 38);
    QTest::newRow("comment, extra spaces")
        << "Sat,  12  Dec  2026  23:56:38  +0000 (UTC)" << utc(2026, 12, 12, 23, 56, 38);
    QTest::newRow("missing") << "" << QDateTime();
    QTest::newRow("junk") << "not a date" << QDateTime();
    // Day 32 and 25:61 are out of range and must give an invalid result rather than a wrapped
    // date.
    QTest::newRow("out of range") << "Sat, 32 Dec 2026 25:61:00 +0000" << QDateTime();
}

void TstMessage::dateTime()
{
    QFETCH(QString, header);
    QFETCH(QDateTime, utc);
    TmsMessage m;
    // The header goes through a real load, so the date is parsed from the Date line just as for
    // received mail.
    m.loadFromBytes("From: a@example.com\r\nDate: " + header.toUtf8() + "\r\n\r\nx\r\n");
    const QDateTime when = m.dateTime();
    QCOMPARE(when.isValid(), utc.isValid());
    if (utc.isValid()) {
        QCOMPARE(when.toUTC(), utc);
        // Valid results are converted to local time. The value is compared in UTC so the check
        // does not depend on the zone.
        QCOMPARE(when.timeSpec(), Qt::LocalTime);
    }
}

void TstMessage::formatDate_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    // The zone is Europe/Berlin (initTestCase).
    QTest::newRow("winter") << QDateTime(QDate(2026, 12, 12), QTime(23, 56, 38))
                            << "Sat, 12 Dec 2026 23:56:38 +0100";
    QTest::newRow("summer") << QDateTime(QDate(2026, 7, 2), QTime(3, 4, 5))
                            << "Thu, 02 Jul 2026 03:04:05 +0200";
    // A UTC time is converted to the local zone before formatting: 23:56:38 UTC is 00:56:38 +0100
    // on Sunday the 13th in Berlin winter.
    QTest::newRow("utc given") << QDateTime(QDate(2026, 12, 12), QTime(23, 56, 38), Qt::UTC)
                               << "Sun, 13 Dec 2026 00:56:38 +0100";
    // An invalid time formats to an empty (null) string.
    QTest::newRow("invalid") << QDateTime() << QString();
}

void TstMessage::formatDate()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(TmsMessage::formatDate(when), text);
    if (when.isValid()) {
        TmsMessage m;
        m.date = TmsMessage::formatDate(when);
        // Formatting and parsing must round-trip to the same instant in local time. The inputs
        // carry whole seconds, which is all the text keeps.
        QCOMPARE(m.dateTime(), when.toLocalTime());
    }
}

void TstMessage::saveAndLoadFile()
{
    // The name from mailFileName(7) is reused further down, where the directory listing must show
    // "jm000007" and nothing else.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(vumo::mailFileName(7));
    TmsMessage m = baseMessage();
    m.attachments = {
        {QStringLiteral("a.bin"), QStringLiteral("application/octet-stream"), binaryData(300)}};
    QString error;
    QVERIFY2(m.saveToFile(path, &error), qPrintable(error));
    // The file must hold exactly what toBytes writes, with BCC included.
    QCOMPARE(readFile(path), m.toBytes());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the owner may read or write a saved message.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("jm000007")});

    // Replacing an existing file, readable by others before, leaves only the new text.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    TmsMessage other = baseMessage();
    other.subject = QStringLiteral("Replaced");
    QVERIFY(other.saveToFile(path, &error));
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);

    TmsMessage back;
    // Tag is set before the load so the check below can tell whether loading touched it.
    back.Tag = 1;
    QVERIFY(back.loadFromFile(path, &error));
    compareFields(back, other);
    QCOMPARE(back.Tag, 1); // the transfer flag is not the file's
}

void TstMessage::saveFailsCleanly()
{
    QTemporaryDir dir;
    // The parent directory "missing" does not exist, so the save must fail, report an error, and
    // leave no file behind.
    const QString path = dir.filePath(QStringLiteral("missing/jm000001"));
    QString error;
    QVERIFY(!baseMessage().saveToFile(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

void TstMessage::loadFileFailsAndClears()
{
    // The message starts full, with attachments, so a failed load is seen to clear every field and
    // the header lines rather than leave the old values.
    TmsMessage m = baseMessage();
    m.attachments = {{QStringLiteral("a"), QStringLiteral("text/plain"), "x"}};
    QString error;
    QVERIFY(!m.loadFromFile(QStringLiteral("/nonexistent/jm000001"), &error));
    QVERIFY(!error.isEmpty());
    compareFields(m, TmsMessage());
    QVERIFY(m.headerLines().isEmpty());
}

void TstMessage::badInput_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("firstBodyLine");

    // Rows leave subject or firstBodyLine null when the result is not pinned. Every row must still
    // load, write and read back stably.
    QByteArray complete = readFile(dataPath(QStringLiteral("python/attachments.eml")));
    // The cut falls 100 bytes after a marker inside the base64 of the first attachment. The
    // headers and body before it must still be read.
    QTest::newRow("truncated inside an attachment")
        << complete.left(complete.indexOf("AAECAwQF") + 100) << "Attachments three"
        << "See the files.";
    QTest::newRow("truncated inside the headers") << complete.left(120) << QString() << QString();
    QTest::newRow("no header separator")
        << QByteArray("just some text\nwithout any header\n") << QString() << "just some text";
    QTest::newRow("headers only, no newline")
        << QByteArray("From: a@example.com\nSubject: only") << "only" << QString();
    // The boundary named in Content-Type never occurs, so no part is split off and the raw text,
    // starting with "--other", becomes the body.
    QTest::newRow("missing boundary")
        << QByteArray("Subject: broken\nContent-Type: multipart/mixed; boundary=zzz\n\n"
                      "--other\nContent-Type: text/plain\n\nvisible\n")
        << "broken"
        << "--other";
    QTest::newRow("no boundary parameter")
        << QByteArray("Subject: broken\nContent-Type: multipart/mixed\n\nvisible\n") << "broken"
        << "visible";
    QTest::newRow("8-bit utf-8 header") << QByteArray("Subject: Gr\xc3\xbc\xc3\x9f"
                                                      "e\n\nx\n")
                                        << "Grüße"
                                        << "x";
    QTest::newRow("8-bit latin-1 header") << QByteArray("Subject: Gr\xfc\xdf"
                                                        "e\n\nx\n")
                                          << "Grüße"
                                          << "x";
    QTest::newRow("latin-1 body without charset") << QByteArray("Subject: s\n\ncaf\xe9\n") << "s"
                                                  << "café";
    QTest::newRow("unknown charset")
        << QByteArray("Subject: s\nContent-Type: text/plain; charset=x-no-such\n\nplain\n") << "s"
        << "plain";
    // The 10 MB rows check that a single huge line in the body, in a header, or with no line break
    // at all is read whole and not cut.
    QTest::newRow("10 MB body line")
        << QByteArray("Subject: big\n\n" + QByteArray(10 * 1024 * 1024, 'x') + "\n") << "big"
        << QString(10 * 1024 * 1024, u'x');
    QTest::newRow("10 MB header line")
        << QByteArray("X-Big: " + QByteArray(10 * 1024 * 1024, 'y') + "\nSubject: s\n\nb\n") << "s"
        << "b";
    QTest::newRow("10 MB without a line break")
        << QByteArray(10 * 1024 * 1024, 'z') << QString() << QString();
    QByteArray junk = binaryData(200000);
    QTest::newRow("binary junk") << junk << QString() << QString();
    // Every part opens a new multipart level with a new boundary, b0 to b1999. Loading must still
    // return, with the subject read.
    QByteArray nested = "Subject: deep\nContent-Type: multipart/mixed; boundary=b0\n\n";
    for (int i = 1; i < 2000; ++i)
        nested += "--b" + QByteArray::number(i - 1) +
                  "\nContent-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\n\n";
    QTest::newRow("deeply nested parts") << nested << "deep" << QString();
    // Fifty thousand "begin" lines with no "end" must all stay body text. The first body line is
    // then "begin 644 x".
    QByteArray begins = "Subject: begins\n\n";
    for (int i = 0; i < 50000; ++i)
        begins += "begin 644 x\n";
    QTest::newRow("many unmatched begin lines") << begins << "begins"
                                                << "begin 644 x";
    // The invalid escape "=ZZ" stays as it is. The soft break "=" at the end of the line is
    // removed, leaving "bad =ZZ ". Malformed base64 in the second part must not stop the load.
    QTest::newRow("bad base64 and quoted-printable")
        << QByteArray("Subject: enc\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                      "Content-Transfer-Encoding: quoted-printable\n\nbad =ZZ =\n--b\n"
                      "Content-Type: application/pdf\nContent-Transfer-Encoding: base64\n\n"
                      "!!!!====@@@@\n--b--\n")
        << "enc"
        << "bad =ZZ ";
    // Broken encoded words, an unknown charset, and malformed RFC 2231 parameters only need to
    // load and round-trip. Nothing is pinned.
    QTest::newRow("broken encoded words and parameters")
        << QByteArray("Subject: =?utf-8?B?####?= =?x-none?q?a?= =?utf-8?q?unterminated\n"
                      "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
                      "Content-Type: application/pdf; name*0*=utf-8''%ZZ; name*5=x\n"
                      "Content-Disposition: attachment; filename*=bogus''%\n\ndata\n--b--\n")
        << QString() << QString();
}

void TstMessage::badInput()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, subject);
    QFETCH(QString, firstBodyLine);
    TmsMessage m;
    m.loadFromBytes(text);
    if (!subject.isNull())
        QCOMPARE(m.subject, subject);
    if (!firstBodyLine.isNull())
        QCOMPARE(m.body.value(0), firstBodyLine);
    // What was read can be stored and read back again, and the stored form is stable.
    const QByteArray stored = m.toBytes();
    TmsMessage back;
    back.loadFromBytes(stored);
    QCOMPARE(back.subject, m.subject);
    QCOMPARE(back.body.size(), m.body.size());
    QCOMPARE(back.attachments.size(), m.attachments.size());
    QCOMPARE(back.toBytes(), stored);
}

void TstMessage::fuzzFindings_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(dataPath(QStringLiteral("fuzz")));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // With no files in the directory, a single "none" row with an empty path is added, so the test
    // reports a skip.
    if (files.isEmpty())
        QTest::newRow("none") << QString();
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << dir.filePath(f);
}

void TstMessage::fuzzFindings()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no fuzz findings kept");
    TmsMessage m;
    // A fuzz input must load, store and rewrite stably. With the encoding forced to UU, the same
    // attachments must still come back, counted one by one.
    QVERIFY(m.loadFromFile(path));
    const QByteArray stored = m.toBytes();
    TmsMessage back;
    back.loadFromBytes(stored);
    QCOMPARE(back.toBytes(), stored);
    m.encoding = TmsMessage::Encoding::UU;
    back.loadFromBytes(m.toBytes());
    QCOMPARE(back.attachments.size(), m.attachments.size());
}

// QTEST_GUILESS_MAIN builds main around a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstMessage)
#include "tst_message.moc"
