#pragma once

#include <QSet>
#include <QString>

namespace dox {

// The parameters that declare a default value ("@p int = 5") in the header
// of a T-SQL CREATE PROCEDURE or CREATE FUNCTION text, lower-cased.  The
// server records such defaults only for CLR routines, so T-SQL ones are read
// from the routine's definition.
QSet<QString> parametersWithDefaults(const QString& definition);

} // namespace dox
