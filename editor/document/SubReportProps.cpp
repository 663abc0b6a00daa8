/*
 * Lists the report properties a sub-report copies from its parent, putting the login names first
 * when the list passes Connect.
 */
#include "editor/document/SubReportProps.h"

namespace document {

QStringList SubReportPropertyNames(const QString& passToSubProps)
{
    if (passToSubProps.isEmpty())
        return {};
    QString list = passToSubProps;
    // The patterns "Connect;*", "*;Connect;*" and "*;Connect", case-sensitive.
    if (list.startsWith(QLatin1String("Connect;")) || list.contains(QLatin1String(";Connect;")) ||
        list.endsWith(QLatin1String(";Connect")))
        list.prepend(QStringLiteral("SystemDB;User;Password;"));
    // A lone "Connect" matches none of the patterns, so it gets no login names; split keeps empty
    // parts, so "A;;B" gives "A", "", "B".
    return list.split(QLatin1Char(';'));
}

const QStringList& CredentialPropertyNames()
{
    // Built once and shared by every caller.
    static const QStringList names{QStringLiteral("SystemDB"), QStringLiteral("User"), QStringLiteral("Password")};
    return names;
}

} // namespace document
