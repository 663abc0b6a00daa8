/*
 * Raises Access and DAO errors by throwing vb::Error.
 */
#include "common/access/AccessErrors.h"

namespace msaccess {

void raise(int number, const QString& description, const QString& source)
{
    throw vb::Error(number, description, source);
}

} // namespace msaccess
