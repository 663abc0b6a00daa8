#pragma once
// Where the converter's test fixtures are: one definition for every test
// helper header, so that tests using several of them name one function.

#include <QString>

namespace convtest {

inline QString fixtures()
{
    return QStringLiteral(CONVERTER_FIXTURES);
}

inline QString sourceDatabase()
{
    return fixtures() + QStringLiteral("/Sales.accdb.src");
}

} // namespace convtest
