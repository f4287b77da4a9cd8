/*
 * Builds one script line per description: an sp_addextendedproperty call, or an SQL comment when
 * the description is too long.
 */
#include "DescriptionScripts.h"

#include "catalogue/ExtendedProperty.h"
#include "catalogue/TextConversions.h"

namespace dox {

namespace {
QString name(const QString& text) { return QuoteSQLString(text, true); }
QString description(const QString& text) { return QuoteSQLString(text, false); }
} // namespace

QString descriptionScriptLine(const QString& property, const QString& text, const QString& schema,
                              const QString& levelType, const QString& object,
                              const QString& memberType, const QString& member) {
    // The test is strict, so a text of exactly kPropertyValueLimit bytes is still scripted.
    if (const int bytes = propertyValueBytes(text, false); bytes > kPropertyValueLimit) {
        QString what = schema + QLatin1Char('.') + object;
        if (!memberType.isEmpty())
            what += QLatin1Char('.') + member;
        // One comment line, whatever breaks a name holds.
        return QStringLiteral("-- Not scripted: ") + tooLongForProperty(what, bytes).simplified();
    }
    // The multi-argument arg() fills the markers in one pass, so a "%4" inside a description stays
    // as text. The property stands between quotes written here, so its own quotes are doubled by
    // hand: "It's" becomes 'It''s'.
    QString line = QStringLiteral("EXEC sp_addextendedproperty '%1', N%2, N'schema', N%3, N'%4', N%5")
                       .arg(QString(property).replace(QLatin1Char('\''), QStringLiteral("''")),
                            description(text), name(schema), levelType, name(object));
    if (!memberType.isEmpty())
        line += QStringLiteral(", N'%1', N%2").arg(memberType, name(member));
    return line + QLatin1Char(';');
}

} // namespace dox
