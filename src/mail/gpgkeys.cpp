/*
 * Turns gpg's colon-separated key listing into GpgKey records, renders those records as
 * fixed-column text lines tagged with their key's fingerprint, and resolves a user ID, key ID or
 * fingerprint to a single usable key. parseGpgColons remembers which record (key, subkey or user
 * ID) last opened, so that the fpr and sig lines after it attach there. Rendering and resolving
 * both pass user IDs through gpgDisplayUserId, so text cut from a listing line compares equal to
 * the ID it shows. The helpers in the unnamed namespace build the padded columns and the dates.
 */
#include "mail/gpgkeys.h"

#include <QSet>

namespace vumo
{

namespace
{

// Returns the value of one hex digit in either case, and -1 for any other character; callers read
// -1 as "not an escape" or "not hex".
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// gpg writes dates as seconds since the epoch, or as ISO 8601 with --fixed-list-mode variants.
QDateTime parseDate(const QByteArray& field)
{
    if (field.isEmpty())
        return {};
    // The ISO form has a 'T' between date and time and is read as UTC; text that does not fit the
    // pattern gives an invalid date.
    if (field.contains('T')) {
        QDateTime t =
            QDateTime::fromString(QString::fromLatin1(field), QStringLiteral("yyyyMMdd'T'HHmmss"));
        t.setTimeSpec(Qt::UTC);
        return t;
    }
    bool ok = false;
    const qint64 seconds = field.toLongLong(&ok);
    // Non-numeric text, zero and negative values give an invalid date, so an unset expiry stays
    // invalid.
    if (!ok || seconds <= 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

QByteArray field(const QList<QByteArray>& fields, int number)
{
    // Fields are numbered from 1, so field 5 is fields[4]; a number past the end of a short record
    // gives an empty array rather than an out-of-range access.
    return number >= 1 && number <= fields.size() ? fields.at(number - 1) : QByteArray();
}

QChar firstChar(const QByteArray& value)
{
    return value.isEmpty() ? QChar() : QChar(QLatin1Char(value.at(0)));
}

QString shortKeyId(const QString& keyId)
{
    // Keeps the last 8 hex digits in upper case: a 16-digit ID ending in F30EA73C shows as
    // F30EA73C.
    return keyId.right(8).toUpper();
}

QString dateText(const QDateTime& date)
{
    // An invalid date becomes ten spaces, the width of yyyy/MM/dd, so the user ID column stays
    // aligned.
    return date.isValid() ? date.toUTC().toString(QStringLiteral("yyyy/MM/dd")) : QString(10, u' ');
}

// "pub  3072/F30EA73C 2026/12/13 " — 30 characters, the user ID follows.
QString keyColumns(const QString& type, int bits, const QString& keyId, const QDateTime& created)
{
    const QString bitsText = bits > 0 ? QString::number(bits) : QString();
    // The widths add up as 5 type + 4 bits + 1 slash + 8 ID + 1 space + 10 date + 1 space = 30,
    // which is GpgUserIdColumn. A bit count of 0 or less leaves four spaces.
    return type.leftJustified(5, u' ') + bitsText.rightJustified(4, u' ') + u'/' +
           shortKeyId(keyId) + u' ' + dateText(created) + u' ';
}

// "sig       F30EA73C 2026/12/13 " — the key ID under the key lines' key ID.
QString signatureColumns(const GpgSignature& sig)
{
    // The 10-wide "sig" or "rev" column covers the type, bits and slash (5+4+1), so the signer's
    // ID falls under the key's ID and the total is again 30.
    return (sig.revocation ? QStringLiteral("rev") : QStringLiteral("sig"))
               .leftJustified(10, u' ') +
           shortKeyId(sig.keyId) + u' ' + dateText(sig.created) + u' ';
}

QString blankColumns(const QString& type)
{
    // Pads the type to 30 characters, so a further uid line starts its user ID in the same column
    // as the first one.
    return type.leftJustified(GpgUserIdColumn, u' ');
}

// gpg's grouping: ten groups of four, a double space in the middle.
QString groupedFingerprint(const QString& fingerprint)
{
    QString out;
    // A 40-digit fingerprint gives ten groups, with two spaces before the sixth group (index 20);
    // any other length, such as 64 digits, uses single spaces throughout.
    for (int i = 0; i < fingerprint.size(); i += 4) {
        if (i > 0)
            out +=
                (fingerprint.size() == 40 && i == 20) ? QStringLiteral("  ") : QStringLiteral(" ");
        out += fingerprint.mid(i, 4);
    }
    return out;
}

bool isHex(const QString& text)
{
    for (const QChar c : text)
        if (hexValue(char(c.toLatin1())) < 0 || c.unicode() > 0x7f)
            return false;
    // Every character must be an ASCII hex digit, and an empty string does not count as hex.
    return !text.isEmpty();
}

} // namespace

bool GpgKey::usable() const
{
    // Validity 'r', 'e' or 'i', or a 'D' among the capabilities, rules the key out; a missing
    // validity (a null QChar) still counts as usable.
    return validity != u'r' && validity != u'e' && validity != u'i' && !capabilities.contains(u'D');
}

QString decodeGpgColonField(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs four characters from i: a backslash, an 'x' and two hex digits, e.g.
        // \x3a becomes the single byte 0x3a. A backslash without two valid digits is copied as it
        // is.
        if (field.at(i) == '\\' && i + 3 < field.size() && field.at(i + 1) == 'x') {
            const int high = hexValue(field.at(i + 2));
            const int low = hexValue(field.at(i + 3));
            if (high >= 0 && low >= 0) {
                bytes.append(char(high * 16 + low));
                i += 3;
                continue;
            }
        }
        bytes.append(field.at(i));
    }
    // Decoding runs only after every escape is undone, so a multi-byte UTF-8 character escaped
    // byte by byte comes back whole.
    return QString::fromUtf8(bytes);
}

QList<GpgKey> parseGpgColons(const QByteArray& output)
{
    QList<GpgKey> keys;
    // owner records which record last opened a context: an fpr goes to the key or subkey just
    // read, and sig lines are taken only after a uid.
    enum class Owner {
        None,
        Key,
        Subkey,
        UserId,
    } owner = Owner::None;
    for (QByteArray line : output.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> fields = line.split(':');
        // split yields at least one element even for an empty line; its empty type then matches no
        // record.
        const QByteArray type = fields.first();
        if (type == "pub" || type == "sec") {
            GpgKey key;
            key.secret = type == "sec";
            key.validity = firstChar(field(fields, 2));
            key.bits = field(fields, 3).toInt();
            key.algorithm = field(fields, 4).toInt();
            key.keyId = QString::fromLatin1(field(fields, 5)).toUpper();
            key.created = parseDate(field(fields, 6));
            key.expires = parseDate(field(fields, 7));
            key.capabilities = QString::fromLatin1(field(fields, 12));
            keys.append(key);
            owner = Owner::Key;
            continue;
        }
        if (keys.isEmpty())
            continue; // "tru" and anything before the first key
        GpgKey& key = keys.last();
        if (type == "sub" || type == "ssb") {
            GpgSubkey sub;
            sub.secret = type == "ssb";
            sub.validity = firstChar(field(fields, 2));
            sub.bits = field(fields, 3).toInt();
            sub.keyId = QString::fromLatin1(field(fields, 5)).toUpper();
            sub.created = parseDate(field(fields, 6));
            sub.expires = parseDate(field(fields, 7));
            key.subkeys.append(sub);
            owner = Owner::Subkey;
        } else if (type == "fpr") {
            const QString fpr = QString::fromLatin1(field(fields, 10)).toUpper();
            // Only the first fpr after a key or subkey is kept; an fpr after a uid, or a second
            // one, is ignored. Field 10 holds the fingerprint.
            if (owner == Owner::Key && key.fingerprint.isEmpty())
                key.fingerprint = fpr;
            else if (owner == Owner::Subkey && key.subkeys.last().fingerprint.isEmpty())
                key.subkeys.last().fingerprint = fpr;
        } else if (type == "uid") {
            GpgUserId uid;
            uid.validity = firstChar(field(fields, 2));
            uid.userId = decodeGpgColonField(field(fields, 10));
            key.userIds.append(uid);
            owner = Owner::UserId;
        } else if ((type == "sig" || type == "rev") && owner == Owner::UserId) {
            // Signatures on subkeys are bindings, not certifications: not listed.
            GpgSignature sig;
            sig.keyId = QString::fromLatin1(field(fields, 5)).toUpper();
            sig.created = parseDate(field(fields, 6));
            // Field 10 of a sig record holds the signer's user ID, which is empty when the signer
            // is not on the ring; the renderer shows that case as an unknown signator.
            sig.userId = decodeGpgColonField(field(fields, 10));
            sig.revocation = type == "rev";
            key.userIds.last().signatures.append(sig);
        } else if (type == "uat") {
            // Clearing owner makes the following sig lines be skipped until the next uid, and any
            // fpr there lands nowhere.
            owner = Owner::None; // photo IDs: their signatures are not listed either
        }
    }
    return keys;
}

QString gpgListingHeader()
{
    return QStringLiteral("Type bits/keyID    Date       User ID");
}

QString gpgDisplayUserId(const QString& userId)
{
    QString out;
    out.reserve(userId.size());
    for (const QChar c : userId) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QList<GpgListingLine> renderGpgListing(const QList<GpgKey>& keys, GpgListing kind)
{
    QList<GpgListingLine> lines;
    // The header carries no fingerprint, while every later line carries its key's, so a caller can
    // map a selected line back to its key.
    lines.append({gpgListingHeader(), QString()});
    for (const GpgKey& key : keys) {
        const QString fpr = key.fingerprint;
        QString state;
        if (key.validity == u'r')
            state = QStringLiteral("*** KEY REVOKED *** ");
        else if (key.validity == u'e')
            state = QStringLiteral("*** KEY EXPIRED *** ");
        const QString first =
            key.userIds.isEmpty() ? QString() : gpgDisplayUserId(key.userIds.first().userId);
        // The primary user ID follows the 30 columns, after any revoked or expired marker.
        lines.append({keyColumns(key.secret ? QStringLiteral("sec") : QStringLiteral("pub"),
                                 key.bits, key.keyId, key.created) +
                          state + first,
                      fpr});
        if (kind == GpgListing::Fingerprints)
            lines.append(
                {QStringLiteral("      Key fingerprint = ") + groupedFingerprint(fpr), fpr});
        for (qsizetype i = 0; i < key.userIds.size(); ++i) {
            const GpgUserId& uid = key.userIds.at(i);
            if (i > 0)
                lines.append(
                    {blankColumns(QStringLiteral("uid")) + gpgDisplayUserId(uid.userId), fpr});
            // Further user IDs appear in every kind of listing; only the Signatures kind adds the
            // signature lines.
            if (kind != GpgListing::Signatures)
                continue;
            for (const GpgSignature& sig : uid.signatures) {
                const QString signer = sig.userId.isEmpty()
                                           ? QStringLiteral("(Unknown signator, can't be checked)")
                                           : gpgDisplayUserId(sig.userId);
                lines.append({signatureColumns(sig) + signer, fpr});
            }
        }
        // Subkey lines follow all the user IDs; trimmed() drops the trailing space that keyColumns
        // leaves, since no user ID follows here.
        for (const GpgSubkey& sub : key.subkeys)
            lines.append({keyColumns(sub.secret ? QStringLiteral("ssb") : QStringLiteral("sub"),
                                     sub.bits, sub.keyId, sub.created)
                              .trimmed(),
                          fpr});
    }
    return lines;
}

GpgResolution resolveGpgUserId(const QList<GpgKey>& keys, const QString& userId)
{
    GpgResolution result;
    // Surrounding spaces are ignored, and a blank request returns NotFound.
    const QString wanted = userId.trimmed();
    if (wanted.isEmpty())
        return result;

    QList<const GpgKey*> matches;
    // Each pass adds every usable key that has a fingerprint, once, at the first usable user ID
    // that matchesUid accepts.
    auto collect = [&](auto&& matchesUid) {
        for (const GpgKey& key : keys) {
            if (!key.usable() || key.fingerprint.isEmpty())
                continue;
            for (const GpgUserId& uid : key.userIds) {
                if (uid.usable() && matchesUid(uid.userId)) {
                    matches.append(&key);
                    break;
                }
            }
        }
    };

    // A key ID or fingerprint names its key.
    QString hex = wanted;
    if (hex.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        hex = hex.mid(2);
    // After an optional 0x, 8, 16 or 40 hex digits are matched against the end of each
    // fingerprint, so a short or long key ID or a full fingerprint finds its key; e.g. 0xF30EA73C
    // matches any fingerprint ending in F30EA73C.
    if ((hex.size() == 8 || hex.size() == 16 || hex.size() == 40) && isHex(hex)) {
        for (const GpgKey& key : keys)
            if (key.usable() && key.fingerprint.endsWith(hex, Qt::CaseInsensitive))
                matches.append(&key);
    }
    if (matches.isEmpty()) {
        // A request of exactly 48 characters (GpgUserIdWidth) may be a user ID cut off at the
        // listing width, so a prefix match is accepted too; shorter requests must match whole.
        // Both the raw and the displayed form are compared, so IDs with escaped control characters
        // still match.
        const bool cut = wanted.size() == GpgUserIdWidth;
        collect([&](const QString& uid) {
            const QString shown = gpgDisplayUserId(uid);
            return uid == wanted || shown == wanted ||
                   (cut && (uid.startsWith(wanted) || shown.startsWith(wanted)));
        });
    }
    // The case-insensitive substring pass runs only when the exact pass found nothing, so exact
    // matches are never mixed with keys that merely contain the text.
    if (matches.isEmpty())
        collect([&](const QString& uid) { return uid.contains(wanted, Qt::CaseInsensitive); });

    // One key may match through several of its user IDs and the secret and public listings.
    QSet<QString> seen;
    QList<const GpgKey*> distinct;
    // Duplicates are dropped by fingerprint, keeping the order of first appearance.
    for (const GpgKey* key : matches)
        if (!seen.contains(key->fingerprint)) {
            seen.insert(key->fingerprint);
            distinct.append(key);
        }

    // No match at all leaves the default NotFound.
    if (distinct.size() == 1) {
        result.outcome = GpgResolution::Found;
        result.fingerprint = distinct.first()->fingerprint;
    } else if (distinct.size() > 1) {
        result.outcome = GpgResolution::Ambiguous;
        // Each candidate reads as the key's primary user ID followed by its fingerprint in
        // parentheses.
        for (const GpgKey* key : distinct)
            result.candidates.append(gpgDisplayUserId(key->primaryUserId()) + QStringLiteral(" (") +
                                     key->fingerprint + u')');
    }
    return result;
}

} // namespace vumo
