#pragma once
// Tokens of a report expression: numbers, texts in double quotes, dates
// between "#", field names in brackets, names and operators. The text is only
// ever read as data; nothing in it is run.

#include <QString>
#include <QVariant>

#include <vector>

namespace engine::expr {

enum class TokenKind { Number, Text, Date, Field, Name, Operator, LeftParen, RightParen, Comma, End };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;  // operator or name as written; field name without brackets
    QVariant value; // Number, Text and Date literals
    int position = 0;
};

// False with a readable error (position counted from 1) for a malformed text.
bool tokenize(const QString& text, std::vector<Token>& tokens, QString& error);

} // namespace engine::expr
