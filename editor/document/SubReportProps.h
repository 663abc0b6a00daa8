#pragma once
// Which report properties a sub-report takes over from its parent: the
// parent's "PassToSubProps" list, with the login ("SystemDB", "User",
// "Password") put first when the list passes "Connect".

#include <QStringList>

namespace document {

// The names in the order they are copied; empty names (as after a trailing
// ";") are kept, their copy fails quietly.
QStringList SubReportPropertyNames(const QString& passToSubProps);

// The login names; held in the sub-report's memory only, never saved with it.
const QStringList& CredentialPropertyNames();

} // namespace document
