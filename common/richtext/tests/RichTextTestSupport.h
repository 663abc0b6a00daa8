#pragma once
// Helpers of the rich-text tests: a document described as paragraphs of
// formatted runs, and the same description read back from a document, with
// neighbouring runs of equal formatting merged.

#include "common/richtext/EffectiveFormat.h"

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <string>

class QTextDocument;

namespace richtext::test {

struct RunSpec {
    QString text;
    QTextCharFormat format;
};

struct ParagraphSpec {
    QList<RunSpec> runs;
    QTextBlockFormat format;
};

void build(QTextDocument& doc, const QList<ParagraphSpec>& paragraphs);

// One line per paragraph and run, e.g.
//   "P align=1 li=0 ri=0 fi=0 tabs=300L"
//   "  'Hello' Arial 10 b i u s fg=#ff0000 bg=- v=0 cs=-1"
QString describe(const QTextDocument& doc);

QTextCharFormat fmt(const QString& family = {}, double size = 0);

// A case name as a test name: letters and digits, "_" for the rest.
std::string testName(const char* caseName);

} // namespace richtext::test
