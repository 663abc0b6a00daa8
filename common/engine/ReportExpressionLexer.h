#pragma once
// Tokens of a report expression: numbers, texts in double quotes, dates
// between "#", field names in brackets, names and operators. The text is only
// ever read as data; nothing in it is run.

#include <QString>
#include <QVariant>

#include <vector>

namespace engine::expr {

// The most names, values and operators one expression may have.
constexpr int MaxTokens = 100000;

enum class TokenKind { Number, Text, Date, Field, Name, Operator, LeftParen, RightParen, Comma, End };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;  // operator or name as written; field name without brackets
    QVariant value; // Number, Text and Date literals
    int position = 0; // characters before it
};

// An error message with `what` put in for %1 and the position (counted from
// 1) for %2, in one pass, so that neither can be read as a placeholder.
QString errorText(const QString& message, const QString& what, int position);

// False with a readable error (position counted from 1) for a malformed or
// too long text. The End token lies right after the last token.
bool tokenize(const QString& text, std::vector<Token>& tokens, QString& error);

} // namespace engine::expr
