// Password decipherment: hex -> Base64 -> RC4 (key: SHA-1 of the key text).
#include "foundation/password_cipher.h"

#include <QCryptographicHash>

#include "platform/ansi_codec.h"
#include "platform/rc4.h"

namespace {

// The built-in key text, used whenever the setting is blank.
const char kBuiltInKey[] = "5E71C04A8B26F93D0A4C7E18B25D6F03";

QString &defaultKeySetting() {
  // Shared by DefaultCryptKey and setDefaultCryptKey; the setting is built on the first call.
  static QString key = QString::fromLatin1(kBuiltInKey);
  return key;
}

// Every byte at or below 0x20, control bytes and space, counts as blank.
bool isBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

QByteArray trimBlanks(const QByteArray &text) {
  qsizetype start = 0, end = text.size();
  while (start < end && isBlankByte(text[start]))
    ++start;
  while (end > start && isBlankByte(text[end - 1]))
    --end;
  return text.mid(start, end - start);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;  // lower-case digits do not count
}

// Hex pairs to bytes; false unless the text is at least 8 upper-case digits
// of even length.
bool hexToBytes(const QByteArray &hex, QByteArray &bytes) {
  // For example "41424344" gives the bytes "ABCD", while "4142" fails the length check and "4a"
  // fails on the lower-case digit.
  if (hex.size() < 8 || hex.size() % 2 != 0)
    return false;
  bytes.resize(hex.size() / 2);
  for (qsizetype k = 0; k < bytes.size(); ++k) {
    const int high = hexDigit(hex[2 * k]), low = hexDigit(hex[2 * k + 1]);
    if (high < 0 || low < 0)
      return false;
    bytes[k] = static_cast<char>(high << 4 | low);
  }
  return true;
}

QByteArray decipher(const QByteArray &base64, const QByteArray &keyText) {
  // RC4 is keyed with the 20-byte SHA-1 digest of the key text, and the digest is wiped as soon as
  // the cipher holds it.
  QByteArray key = QCryptographicHash::hash(keyText, QCryptographicHash::Sha1);
  Rc4 cipher(key);
  wipeBytes(key);
  QByteArray data = QByteArray::fromBase64(base64);
  cipher.apply(data);
  cipher.wipe();
  return data;
}

}  // namespace

QString DefaultCryptKey() { return defaultKeySetting(); }

void setDefaultCryptKey(const QString &keyText) {
  const QString trimmed = keyText.trimmed();
  // A blank or all-space text restores the built-in key; any other text is stored trimmed.
  defaultKeySetting() = trimmed.isEmpty() ? QString::fromLatin1(kBuiltInKey) : trimmed;
}

QByteArray DecryptText(const QByteArray &stored, const QByteArray &keyText, bool fromHex) {
  const QByteArray text = trimBlanks(stored);
  if (text.isEmpty())
    return QByteArray();
  QByteArray base64 = text;
  if (fromHex && !hexToBytes(text, base64))
    return QByteArray();
  // Only a blank key text is replaced. Any other key text is hashed exactly as given, so its
  // surrounding blanks belong to the key.
  const QByteArray key = trimBlanks(keyText).isEmpty() ? toAnsi(DefaultCryptKey()) : keyText;
  return decipher(base64, key);
}

QString DecryptText(const QString &stored, const QString &keyText, bool fromHex) {
  QByteArray plain = DecryptText(toAnsi(stored), toAnsi(keyText), fromHex);
  const QString result = fromAnsi(plain);
  // The intermediate plain bytes are wiped once converted; the returned QString is not.
  wipeBytes(plain);
  return result;
}
