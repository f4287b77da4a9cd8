#include "DescriptionScripts.h"

#include "catalogue/ObjectTree.h"
#include "catalogue/TextConversions.h"

namespace dox {

namespace {
QString name(const QString& text) { return QuoteSQLString(text, true); }
QString description(const QString& text) { return QuoteSQLString(text, false); }
} // namespace

QString propertyLevelType(int kind, const QString& kindText) {
    switch (kind) {
    case KindView: return QStringLiteral("view");
    case KindProcedure: return QStringLiteral("procedure");
    case KindFunction: return QStringLiteral("function");
    default:
        return kindText.contains(QLatin1String("SYNONYM"), Qt::CaseInsensitive)
                   ? QStringLiteral("synonym")
                   : QStringLiteral("table");
    }
}

QString descriptionScriptLine(const QString& property, const QString& text, const QString& schema,
                              const QString& levelType, const QString& object,
                              const QString& memberType, const QString& member) {
    QString line = QStringLiteral("EXEC sp_addextendedproperty '%1', N%2, N'schema', N%3, N'%4', N%5")
                       .arg(QString(property).replace(QLatin1Char('\''), QStringLiteral("''")),
                            description(text), name(schema), levelType, name(object));
    if (!memberType.isEmpty())
        line += QStringLiteral(", N'%1', N%2").arg(memberType, name(member));
    return line + QLatin1Char(';');
}

} // namespace dox
