#pragma once
// Dependency rules of the catalogue: "operator|compare value|A;B" on a
// property makes A and B read-only while "value operator compare value"
// holds. The comparison gives the results a VBScript evaluation of that
// expression gives for quoted texts, numbers and TRUE/FALSE, without any
// script engine: the value is compared as a value and never becomes code.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct CriteriaRule {
    QString Operator;       // decoded ("=", "<>", ...); "" when undecodable
    QString Compare;        // the compare value as written
    QStringList Dependents; // property names as written
};

// "0x3C" (lower-case "0x" and two hex digits) -> "<"; other texts unchanged;
// nullopt when the two characters are no hex number.
std::optional<QString> DecodeCriteriaOperator(const QString& op);

// Splits criteria at "|"; nullopt with fewer than three parts. An operator
// that can't be decoded is left empty, so the rule can't be evaluated.
std::optional<CriteriaRule> ParseCriteria(const QString& criteria);

// Whether "value op compare" holds, nullopt when the expression could not be
// evaluated (an empty or Null value, an unknown operator, a compare value
// that is no literal of the value's kind).
//  - a text value compares as text with the compare value as text (binary);
//  - a Boolean (TRUE -1, FALSE 0) or a number compares with the compare value
//    read as a literal: a number ("." as decimal point), TRUE or FALSE, or a
//    quoted text, which is read as a number (or TRUE/FALSE) when it is one.
std::optional<bool> EvaluateCriteria(const QVariant& value, const QString& op, const QString& compare);
