/*
 * Turns a server type into a data type code with the sizes that belong to it, and turns the type
 * fields of catalogue rows into display text. The mapping picks a branch by the base type and
 * fills only the sizes that branch needs; the rest stay 0. The text functions then choose by code
 * alone which sizes to show, so a code given a length or precision in the mapping needs a matching
 * case there.
 */
#include "SqlTypes.h"

#include "db/Catalogue.h"

#include <QHash>

namespace dox {

namespace {

// Fixed codes of the system types without length or precision.
const QHash<QString, int>& fixedCodes() {
    using namespace codes;
    // Built once, on the first call, and shared afterwards. The keys are lower case and are looked
    // up with a lowered name.
    static const QHash<QString, int> table = {
        {QStringLiteral("bit"), TypeBoolean},
        {QStringLiteral("tinyint"), TypeUInt8},
        {QStringLiteral("smallint"), TypeInt16},
        {QStringLiteral("int"), TypeInt32},
        {QStringLiteral("bigint"), TypeInt64},
        {QStringLiteral("real"), TypeSingle},
        {QStringLiteral("float"), TypeDouble},
        {QStringLiteral("money"), TypeCurrency},
        {QStringLiteral("smallmoney"), TypeCurrency},
        {QStringLiteral("datetime"), TypeDateTime},
        {QStringLiteral("smalldatetime"), TypeDateTime},
        {QStringLiteral("datetime2"), TypeDateTime},
        {QStringLiteral("time"), TypeTime},
        {QStringLiteral("date"), TypeDate},
        {QStringLiteral("datetimeoffset"), TypeTimeStamp},
        {QStringLiteral("xml"), TypeXML},
        {QStringLiteral("uniqueidentifier"), TypeGUID},
        {QStringLiteral("sql_variant"), TypeObject},
        {QStringLiteral("text"), TypeMemo},
        {QStringLiteral("ntext"), TypeWideMemo},
        {QStringLiteral("image"), TypeBlob},
    };
    return table;
}

} // namespace

ClientType mapServerType(const ServerType& type) {
    using namespace codes;
    const QString base = type.baseType.toLower();
    // An alias type has a name of its own that differs from its base type's; case alone makes no
    // difference.
    const bool isAlias = type.typeName.compare(type.baseType, Qt::CaseInsensitive) != 0;
    const bool isMax = type.maxLength == -1;
    bool sizedByMax = false; // varchar(max), nvarchar(max), varbinary(max)
    ClientType out;
    out.typeName = type.typeName;

    // Tested before the base name, so a CLR type becomes a blob whatever its base type is called.
    if (type.isClr) {
        out.dataType = TypeBlob;
    } else if (base == QLatin1String("decimal") || base == QLatin1String("numeric")) {
        // decimal(18,2) keeps precision 18 and scale 2, while length stays 0.
        out.dataType = TypeBCD;
        out.precision = type.precision;
        out.scale = type.scale;
    } else if (base == QLatin1String("char") || base == QLatin1String("varchar")) {
        out.dataType = isMax ? TypeMemo : TypeAnsiString;
        sizedByMax = isMax;
        // The -1 that marks (max) must not get out as a length, so it becomes 0.
        out.length = isMax ? 0 : type.maxLength;
    } else if (base == QLatin1String("nchar") || base == QLatin1String("nvarchar") ||
               base == QLatin1String("sysname")) { // some servers give sysname as its own base
        out.dataType = isMax ? TypeWideMemo : TypeWideString;
        sizedByMax = isMax;
        // The server counts bytes and these types take two per character: nvarchar(100) arrives as
        // 200 and leaves as 100.
        out.length = isMax ? 0 : type.maxLength / 2;
    } else if (base == QLatin1String("binary") || base == QLatin1String("varbinary") ||
               base == QLatin1String("timestamp") || base == QLatin1String("rowversion")) {
        out.dataType = isMax ? TypeBlob : TypeByteString;
        sizedByMax = isMax;
        out.length = isMax ? 0 : type.maxLength;
    } else {
        // A base name not in the table gives TypeUnknown. Sizes are not passed on here, so an
        // int's 4 bytes do not show up as a length.
        out.dataType = fixedCodes().value(base, TypeUnknown);
    }
    // The bare name would hide the (max), as the length is 0. An alias keeps its own name: one
    // based on varchar(max) is reported without the suffix.
    if (sizedByMax && !isAlias)
        out.typeName = type.typeName + QStringLiteral("(max)");
    return out;
}

QString columnTypeText(const ColumnRow& c) {
    switch (c.COLUMN_DATATYPE) {
    case codes::TypeBCD:
    case codes::TypeFmtBCD:
        return QStringLiteral("%1(%2,%3)").arg(c.COLUMN_TYPENAME).arg(c.COLUMN_PRECISION).arg(c.COLUMN_SCALE);
    case codes::TypeAnsiString:
    case codes::TypeWideString:
    case codes::TypeByteString:
        return QStringLiteral("%1(%2)").arg(c.COLUMN_TYPENAME).arg(c.COLUMN_LENGTH);
    // The type name already carries any "(max)", so a row named "varchar(max)" reads "varchar(max)
    // (TEXT)". TypeWideMemo has no case here and shows its name alone.
    case codes::TypeMemo:
        return c.COLUMN_TYPENAME + QStringLiteral(" (TEXT)");
    default:
        return c.COLUMN_TYPENAME;
    }
}

// Works on the PARAM_ fields as columnTypeText does on the COLUMN_ fields; a change to the form of
// a type's text belongs in both.
QString argumentTypeText(const ArgumentRow& a) {
    switch (a.PARAM_DATATYPE) {
    case codes::TypeBCD:
        return QStringLiteral("%1(%2,%3)").arg(a.PARAM_TYPENAME).arg(a.PARAM_PRECISION).arg(a.PARAM_SCALE);
    case codes::TypeAnsiString:
    case codes::TypeWideString:
    case codes::TypeByteString:
        return QStringLiteral("%1(%2)").arg(a.PARAM_TYPENAME).arg(a.PARAM_LENGTH);
    case codes::TypeMemo:
        return a.PARAM_TYPENAME + QStringLiteral(" (TEXT)");
    default:
        return a.PARAM_TYPENAME;
    }
}

QString directionText(int paramType) {
    switch (paramType) {
    case codes::ParamInput: return QStringLiteral("IN");
    case codes::ParamOutput: return QStringLiteral("OUT");
    case codes::ParamInputOutput: return QStringLiteral("IN/OUT");
    case codes::ParamResult: return QStringLiteral("RES");
    default: return QString();
    }
}

} // namespace dox
