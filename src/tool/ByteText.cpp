#include "tool/ByteText.h"

namespace bytetext {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at data[i] (1 to 4), 0 when the byte there cannot start
// one, or -1 when the bytes seen so far are valid but the sequence runs past the end.
// Lead and second-byte ranges as the Unicode standard's table of well-formed sequences.
int sequenceLength(const unsigned char* data, qsizetype i, qsizetype size) {
    const unsigned char b0 = data[i];
    if (b0 < 0x80) {
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) {
            low = 0xA0;
        } else if (b0 == 0xED) {
            high = 0x9F; // no surrogates
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) {
            low = 0x90;
        } else if (b0 == 0xF4) {
            high = 0x8F; // nothing above U+10FFFF
        }
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (i + k >= size) {
            return -1;
        }
        const unsigned char b = data[i + k];
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (b < lo || b > hi) {
            return 0;
        }
    }
    return length;
}

// Decodes bytes[0, size); returns how many bytes were used (less than size only when `partial`
// allows a cut sequence to wait at the end). The text is written straight into room made for
// it: a UTF-8 text never decodes to more UTF-16 units than it has bytes, and a tool's output is
// read a few kilobytes at a time, so going through append for each character would cost more
// than everything else a read does.
qsizetype decodeInto(const QByteArray& bytes, bool partial, QString& out) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    const qsizetype before = out.size();
    out.resize(before + size);
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + before;
    qsizetype i = 0;
    while (i < size) {
        if (data[i] < 0x80) {
            *to++ = data[i++];
            continue;
        }
        const int length = sequenceLength(data, i, size);
        if (length == -1 && partial) {
            break;
        }
        if (length <= 0) {
            *to++ = char16_t(kEscapeBase + data[i]);
            ++i;
            continue;
        }
        char32_t cp = data[i] & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            cp = (cp << 6) | (data[i + k] & 0x3F);
        }
        if (cp >= 0x10000) {
            *to++ = QChar::highSurrogate(cp);
            *to++ = QChar::lowSurrogate(cp);
        } else {
            *to++ = char16_t(cp);
        }
        i += length;
    }
    out.truncate(to - reinterpret_cast<const char16_t*>(out.constData()));
    return i;
}

void appendUtf8(char32_t cp, QByteArray& out) {
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

QString Decode(const QByteArray& bytes) {
    QString out;
    decodeInto(bytes, false, out);
    return out;
}

QByteArray Encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out.append(char(u));
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            appendUtf8(QChar::surrogateToUcs4(u, text.at(i + 1).unicode()), out);
            ++i;
        } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
            out.append(char(u - kEscapeBase));
        } else if (QChar::isSurrogate(u)) {
            appendUtf8(0xFFFD, out);
        } else {
            appendUtf8(u, out);
        }
    }
    return out;
}

QString Decoder::Decode(const QByteArray& bytes) {
    QByteArray all = pending.isEmpty() ? bytes : pending + bytes;
    QString out;
    const qsizetype used = decodeInto(all, true, out);
    pending = all.mid(used);
    return out;
}

QString Decoder::Finish() {
    QString out;
    decodeInto(pending, false, out);
    pending.clear();
    return out;
}

} // namespace bytetext
