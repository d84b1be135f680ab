#pragma once
#include <QByteArray>
#include <QString>

// Text read from the tool that goes back to it byte for byte. Valid UTF-8 decodes as itself;
// every byte that is not part of a valid UTF-8 sequence becomes the lone code unit U+DC00 + the
// byte (no valid UTF-8 text ever decodes to a lone surrogate), and encoding turns it back into
// that byte. So a title in an 8-bit code page keeps its bytes through the windows and commands.
namespace bytetext {

// Decodes a whole byte text (no sequence is carried over).
QString Decode(const QByteArray& bytes);
// The bytes a decoded text came from; any other text as UTF-8.
QByteArray Encode(const QString& text);

// Decodes a stream read in pieces: a character split between two reads is kept whole.
class Decoder {
public:
    // The text of these bytes; the start of a sequence cut at the end waits for the next piece.
    QString Decode(const QByteArray& bytes);
    // The text of what is still waiting (the bytes of a sequence that never completed).
    QString Finish();

private:
    QByteArray pending;
};

} // namespace bytetext
