/*
 * Works out the level type under which a description is stored, its size as a property value, and
 * the message for one that is too long. Comparing the size with the limit is left to the caller.
 */
#include "catalogue/ExtendedProperty.h"

#include "catalogue/ObjectTree.h"
#include "catalogue/TextConversions.h"

#include <QLocale>

namespace dox {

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

int propertyValueBytes(const QString& description, bool lineBreaks) {
    QString value = withoutLinkMarks(description);
    // Marks are converted before counting: "ab", a line-break mark and "c" make 5 units with CR
    // LF, so 10 bytes.
    if (lineBreaks)
        value = unmarkLineBreaks(value, QStringLiteral("\r\n"));
    return int(value.size()) * 2;
}

QString tooLongForProperty(const QString& what, int bytes) {
    // A fixed locale groups digits as in "7,500" whatever the machine's settings.
    const QLocale english(QLocale::English);
    return QStringLiteral("The description of %1 is %2 bytes; SQL Server keeps at most %3 bytes in an "
                          "extended property.")
        .arg(what, english.toString(bytes), english.toString(kPropertyValueLimit));
}

} // namespace dox
