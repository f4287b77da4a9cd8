#pragma once

#include "db/Catalogue.h"

#include <QString>

namespace dox {

// A column's or parameter's type as SQL Server's catalogue describes it.
struct ServerType {
    QString baseType;    // the system type (for an alias type, the one it is based on)
    QString typeName;    // the type's own name (the alias name for an alias type)
    bool isClr = false;  // a CLR type (hierarchyid, geometry, geography, user CLR types)
    int maxLength = 0;   // sys.columns.max_length: bytes, -1 for (max)
    int precision = 0;
    int scale = 0;
};

// The type as the catalogue rows report it: data type code, type name and
// the length, precision and scale that belong to that code.
struct ClientType {
    int dataType = 0;
    QString typeName;
    int length = 0;
    int precision = 0;
    int scale = 0;
};

ClientType mapServerType(const ServerType& type);

// A column's or an argument's type as every output shows it:
// "decimal(18,2)", "nvarchar(100)", "text (TEXT)", "int".
QString columnTypeText(const ColumnRow& column);
QString argumentTypeText(const ArgumentRow& argument);
// An argument's direction as the page shows it: "IN", "OUT", "IN/OUT",
// "RES" (a function's result); empty when unknown.
QString directionText(int paramType);

} // namespace dox
