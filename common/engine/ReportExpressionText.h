#pragma once
// Every message of the expression engine shares one translation context.

#include <QCoreApplication>
#include <QString>

namespace engine::expr {

inline QString tr(const char* text)
{
    return QCoreApplication::translate("ReportExpression", text);
}

} // namespace engine::expr
