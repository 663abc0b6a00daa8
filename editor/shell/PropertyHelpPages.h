#pragma once
// Help pages for the properties of the property list, built from the
// property catalogue of the language: what the property is called, how it
// is edited, its values or range, and which objects have it. Every help id
// of the catalogue thus has a page without one being written by hand.

#include <QList>
#include <QString>

namespace shell {

// The page (HTML) of the catalogue property whose "helpid" is helpId, in
// that language; "" when no property has that id.
QString PropertyHelpPage(int language, qint32 helpId);

// The help ids of the catalogue's properties in that language.
QList<qint32> PropertyHelpIds(int language);

} // namespace shell
