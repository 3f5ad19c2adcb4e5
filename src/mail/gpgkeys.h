// Keys as gpg lists them with --with-colons: parsing of the listing, the classic fixed-column
// rendering the PGP actions dialog and the contact window show, and resolving a stored user ID
// to the one key it names. No process runs here; callers feed gpg's output in.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vumo
{

struct GpgSignature {
    QString keyId; // 16 hex digits of the signing key
    QDateTime created;
    QString userId; // the signer's primary user ID, empty when the signer is not on the ring
    bool revocation = false;
};

struct GpgUserId {
    QString userId; // decoded: gpg's \xNN escapes undone, UTF-8
    QChar validity; // gpg's column 2 ('r' revoked, 'e' expired, ...)
    QList<GpgSignature> signatures;
    bool usable() const { return validity != u'r' && validity != u'e'; }
};

struct GpgSubkey {
    bool secret = false;
    QChar validity;
    int bits = 0;
    QString keyId;
    QDateTime created;
    QDateTime expires;
    QString fingerprint;
};

struct GpgKey {
    bool secret = false; // from a "sec" record (--list-secret-keys)
    QChar validity;
    int bits = 0;
    int algorithm = 0;
    QString keyId;
    QDateTime created;
    QDateTime expires; // invalid when the key does not expire
    QString capabilities;
    QString fingerprint;
    QList<GpgUserId> userIds; // in gpg's order: the primary one first
    QList<GpgSubkey> subkeys;

    // gpg refuses revoked, expired and disabled keys for encrypting and signing.
    bool usable() const;
    QString primaryUserId() const { return userIds.isEmpty() ? QString() : userIds.first().userId; }
};

// Parses the output of gpg --with-colons with --list-keys, --list-sigs, --list-secret-keys or
// --fingerprint. Records it does not know are skipped; a malformed record never stops the rest.
QList<GpgKey> parseGpgColons(const QByteArray& output);

// Undoes gpg's \xNN escaping of a colon field and decodes the bytes as UTF-8.
QString decodeGpgColonField(const QByteArray& field);

enum class GpgListing {
    Keys,         // pub/sec lines and further user IDs
    Signatures,   // as Keys, each user ID followed by its signatures
    Fingerprints, // as Keys, each key followed by its fingerprint
};

struct GpgListingLine {
    QString text;
    QString fingerprint; // the key the line belongs to; empty for the header and blank lines
};

// The header line of every listing; user IDs start below "User ID", in the 31st column.
QString gpgListingHeader();
inline constexpr int GpgUserIdColumn = 30; // 0-based
inline constexpr int GpgUserIdWidth = 48;

// The listing in fixed columns, header first:
//   pub  3072/F30EA73C 2026/12/13 Sender <s@example.org>
// Control characters in user IDs show as \xNN so every entry stays one line.
QList<GpgListingLine> renderGpgListing(const QList<GpgKey>& keys, GpgListing kind);

// A user ID as it appears in a listing line.
QString gpgDisplayUserId(const QString& userId);

struct GpgResolution {
    enum Outcome {
        Found,
        NotFound,
        Ambiguous,
    };
    Outcome outcome = NotFound;
    QString fingerprint;    // when Found
    QStringList candidates; // when Ambiguous: "User ID (FINGERPRINT)" per key
};

// Resolves a user ID (as stored in settings or a contact, or cut from a listing line) to one
// usable key: a key with an equal user ID (or one beginning with it when it has the full
// listing width, as a cut line holds), else the keys with a user ID containing it, case
// ignored; a key ID or fingerprint in hex names its key directly. gpg would silently take the
// first of several matches, so several are reported instead.
GpgResolution resolveGpgUserId(const QList<GpgKey>& keys, const QString& userId);

} // namespace vumo
