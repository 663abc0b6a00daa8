#pragma once
// The editor inside RichTextBox: copies its selection as rich text besides
// plain text, and pastes or drops rich text with its formatting.

#include <QTextEdit>

namespace richtext {

class RtfTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace richtext
