#pragma once
// Reads rich text (RTF) into a QTextDocument.
//
// Understood: the font table (\f, \fnil, \fswiss, \froman, \fmodern, \fscript,
// \fdecor, \ftech, \fcharset), the colour table, \deff, \ansi, \ansicpg, \pard,
// \par, \line, \tab, tab stops (\tx with \tqr, \tqc, \tqdec), \ql, \qc, \qr,
// \qj, \li, \ri, \fi, \sb, \sa, \plain, \b, \i, \ul and its kinds, \ulnone,
// \strike, \v, \fs, \f, \cf, \cb, \highlight, \super, \sub, \nosupersub, \'hh,
// \uN with \ucN, the usual special characters, field results and \bin.
// Other destinations and control words are skipped.
//
// Damaged input never fails: unbalanced braces, truncated escapes, absurd
// numbers and deep nesting keep the text read so far and the rest that can be
// read. Text that is not rich text is taken as plain text.
//
// Rich text is recognised by its opening: one or more "{" followed by a
// control word or symbol, or by an empty group "{}" (fragments that begin with
// "{{\fonttbl" and no \rtf1 count as rich text).

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace richtext {

bool isRtf(QStringView text);

// Replaces the whole document. The paragraph mark of the last paragraph ends
// the document, so a final \par adds no empty paragraph (as the writer's
// output ends with one).
void setDocumentRtf(QTextDocument& doc, QStringView rtf);
// The same for long texts, read a piece at a time: `stop` is asked between
// the pieces, and true leaves the document part read and returns false.
// Plain text is taken as QTextDocument::setPlainText takes it.
bool setDocumentRtf(QTextDocument& doc, QStringView rtf, const std::function<bool()>& stop);
// The same for a file's bytes: characters 0x80..0xFF are bytes of the
// document's code page.
void setDocumentRtf(QTextDocument& doc, const QByteArray& rtf);

// Replaces the cursor's selection with a fragment; every \par becomes a
// paragraph break. Plain text is inserted in plainFormat. The cursor ends
// after the inserted content.
void insertRtf(QTextCursor& cursor, QStringView rtf, const QTextCharFormat& plainFormat);

struct RtfReadState;

// The opening of many fragments (their "{", font and colour tables and
// first formats), read once: each fragment then costs only its own words.
// An opening that inserts text, or that leaves a word, table entry or
// escape unfinished, is simply read again with every fragment.
class RtfOpening {
public:
    explicit RtfOpening(const QString& opening);
    const QString& text() const { return m_text; }
    // False when the opening is read again with every fragment.
    bool readOnce() const { return m_state != nullptr; }

private:
    friend void insertRtf(QTextCursor&, const RtfOpening&, QStringView, const QTextCharFormat&);
    QString m_text;
    std::shared_ptr<const RtfReadState> m_state;
};

// Inserts opening + rest exactly as insertRtf(cursor, opening + rest,
// plainFormat) does.
void insertRtf(QTextCursor& cursor, const RtfOpening& opening, QStringView rest, const QTextCharFormat& plainFormat);

} // namespace richtext
