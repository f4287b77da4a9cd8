/*
 * Writes the T-SQL lines that store descriptions as extended properties, and measures a text
 * against the size SQL Server allows. descriptionScriptLine measures first and returns a comment
 * line in place of a statement when the text is too long, so one long description does not stop
 * the rest of a script.
 */
#include "DescriptionScripts.h"

#include "catalogue/ObjectTree.h"
#include "catalogue/TextConversions.h"
#include "db/Catalogue.h"

#include <QLocale>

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
    // Anything that is not a view, procedure or function ends here, and only here does the kind
    // text matter.
    default:
        return kindText.contains(QLatin1String("SYNONYM"), Qt::CaseInsensitive)
                   ? QStringLiteral("synonym")
                   : QStringLiteral("table");
    }
}

// Counts what is stored, not what is scripted: link marks are taken out and doubled quotes are not
// counted. Each UTF-16 unit takes 2 bytes, so @@A@@ b is stored as 3 characters, 6 bytes.
int propertyValueBytes(const QString& description, bool lineBreaks) {
    QString value = description;
    value.remove(QStringLiteral("@@"));
    if (lineBreaks)
        value = unmarkLineBreaks(value, QStringLiteral("\r\n"));
    return int(value.size()) * 2;
}

QString tooLongForProperty(const QString& what, int bytes) {
    // A fixed locale keeps the message the same on every machine, with 8000 shown as 8,000.
    const QLocale english(QLocale::English);
    return QStringLiteral("The description of %1 is %2 bytes; SQL Server keeps at most %3 bytes in an "
                          "extended property.")
        .arg(what, english.toString(bytes), english.toString(kPropertyValueLimit));
}

QString descriptionScriptLine(const QString& property, const QString& text, const QString& schema,
                              const QString& levelType, const QString& object,
                              const QString& memberType, const QString& member) {
    if (const int bytes = propertyValueBytes(text, false); bytes > kPropertyValueLimit) {
        QString what = schema + QLatin1Char('.') + object;
        if (!memberType.isEmpty())
            what += QLatin1Char('.') + member;
        // One comment line, whatever breaks a name holds.
        return QStringLiteral("-- Not scripted: ") + tooLongForProperty(what, bytes).simplified();
    }
    // The property name stands between quotes of the template, so only its own quotes are doubled;
    // the N%2, N%3 and N%5 values bring their quotes along. All values go into one arg call
    // because chained calls would also replace a %1 found inside a description.
    QString line = QStringLiteral("EXEC sp_addextendedproperty '%1', N%2, N'schema', N%3, N'%4', N%5")
                       .arg(QString(property).replace(QLatin1Char('\''), QStringLiteral("''")),
                            description(text), name(schema), levelType, name(object));
    if (!memberType.isEmpty())
        line += QStringLiteral(", N'%1', N%2").arg(memberType, name(member));
    return line + QLatin1Char(';');
}

} // namespace dox
