/*
 * Turns crypto-layer error codes into the texts and names the transfer protocol prints. Known
 * codes get a fixed message, codes from 8193 to 8214 get a name from a table after the number, and
 * any code can be shown as four hexadecimal digits.
 */
#include "elster/core/sb_fehler.h"

namespace elster {

QString sb_fehlertext(int code)
{
    // Only the listed codes have their own text; every other code, including 8199 between the
    // listed ones, gets "Nicht zuordenbar".
    switch (code) {
    case 7955: return QStringLiteral("Fehler beim Lesen Signatur. (eventuell falsches/fehlendes Passwort)");
    case 8193: return QStringLiteral("cant contain encrypted data");
    case 8194: return QStringLiteral("Decryption/Signature verification: Certificate which was used to encrypt/sign message was not found.");
    case 8195: return QStringLiteral("ElMessageDecryptor was unable to decrypt the content encryption key. The high possibility that message is corrupted.");
    case 8196: return QStringLiteral("The buffer for output data is too small. Check the OutSize property to obtain the required buffer size.");
    case 8197: return QStringLiteral("ElMessageDecryptor was unable to decrypt the content. The high possibility that message is corrupted.");
    case 8198: return QStringLiteral("The message passed to Decrypt/Verify routine is not valid PKCS7 message.");
    case 8200: return QStringLiteral("ElMessageDecryptor/ElMessageVerifier: The incoming message contains data encrypted using unsupported algorithmElMessageEncryptor/ElMessageSigner: Algorithm or DigestAlgorithm property is set to invalid value");
    case 8201: return QStringLiteral("ElMessageEncryptor was unable to encrypt message due to internal error");
    default: return QStringLiteral("Nicht zuordenbar");
    }
}

QString sb_fehlername(int code)
{
    // Indexed by code minus 8193, with 22 entries, one for each code from 8193 to 8214. Each
    // starts with a space so it can follow the number directly.
    static const char *const namen[] = {
        " NO_ENCRYPTED_DATA", " kein Zertifikat", " KEY_DECRYPTION_FAILED", " Buffer zu klein",
        " CONTENT_DECRYPTION_FAILED", " INVALID_FORMAT", " NO_RECIPIENTS", " UNSUPPORTED_ALGORITHM",
        " ENCRYPTION_FAILED", " falsche Schlüssellänge", " keine signierten daten", " falsche Signatur",
        " INVALID_DIGEST", " SIGNING_FAILED", " INTERNAL_ERROR", " INVALID_MAC",
        " UNSUPPORTED_SIGNATURE_TYPE", " INVALID_COUNTERSIGNATURE", " DIGEST_NOT_FOUND",
        " UNSUPPORTED_DIGEST_ALGORITHM", " Benutzerabbruch", " VERIFICATION_FAILED",
    };
    QString r = QString::number(code);
    // 8195 gives "8195 KEY_DECRYPTION_FAILED"; a code outside the range, such as 7955, gives the
    // bare number "7955".
    if (code >= 8193 && code <= 8214)
        r += QString::fromUtf8(namen[code - 8193]);
    return r;
}

QString fehlercode_hex(int code)
{
    // Only the low 16 bits are kept, so 7955 prints as "1F13" and a negative code such as -1
    // prints as "FFFF".
    return QStringLiteral("%1").arg(uint(code) & 0xffff, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace elster
