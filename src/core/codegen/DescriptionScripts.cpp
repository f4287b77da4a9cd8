#include "DescriptionScripts.h"

#include "catalogue/TextConversions.h"

namespace dox {

namespace {
QString name(const QString& text) { return QuoteSQLString(text, true); }
QString description(const QString& text) { return QuoteSQLString(text, false); }
} // namespace

QString tableScriptLine(const QString& text, const QString& schema, const QString& table) {
    return QStringLiteral("EXEC sp_addextendedproperty 'MS_Description', N%1, N'schema', N%2, "
                          "N'table', N%3;")
        .arg(description(text), name(schema), name(table));
}

QString columnScriptLine(const QString& text, const QString& schema, const QString& table,
                         const QString& column) {
    return QStringLiteral("EXEC sp_addextendedproperty 'MS_Description', N%1, N'schema', N%2, "
                          "N'table', N%3, N'column', N%4;")
        .arg(description(text), name(schema), name(table), name(column));
}

QString routineScriptLine(const QString& property, const QString& text, const QString& schema,
                          const QString& routine) {
    return QStringLiteral("EXEC sp_addextendedproperty '%1', N%2, N'schema', N%3, N'procedure', "
                          "N%4;")
        .arg(QString(property).replace(QLatin1Char('\''), QStringLiteral("''")), description(text),
             name(schema), name(routine));
}

QString parameterScriptLine(const QString& text, const QString& schema, const QString& routine,
                            const QString& parameter) {
    return QStringLiteral("EXEC sp_addextendedproperty 'MS_Description', N%1, N'schema', N%2, "
                          "N'procedure', N%3, N'parameter', N%4;")
        .arg(description(text), name(schema), name(routine), name(parameter));
}

} // namespace dox
