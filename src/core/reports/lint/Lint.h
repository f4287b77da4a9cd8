#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace dox {

class Catalogue;
class DescFile;
struct ModelObject;
struct OrphanEntry;

// What a reviewer of a schema would point at: rules over the model of a
// schema, each with an id, a severity, a reason and a hint of the fix.

enum class Severity { Off, Note, Warning, Error };
// "off", "note", "warning", "error"; an unknown name gives Off and ok false.
QString severityName(Severity severity);
Severity severityFromName(const QString& name, bool* ok);

struct LintRule {
    QString id;
    Severity severity; // by default
    QString reason;    // one line: what the rule finds
    QString hint;      // how to mend it
};
// Every rule, in the order reports list them.
const QList<LintRule>& lintRules();

struct Finding {
    QString rule;
    Severity severity;
    QString schema, object, member; // member empty: the object itself
    QString message;
    // A line of the description file that mends it, where there is one (an
    // implied relation's "_Relation.…" line).
    QString fix;
    // "schema.object" or "schema.object.member".
    QString where() const;
};

// Which rules run at which severity, and what is excepted: from a file the
// team keeps beside the description file:
//   [rules]        rule-id=off|note|warning|error
//   [exceptions]   rule-id=Object, Object.member, ... (names as the schema
//                  spells them, without regard to case; "Object.*" for all
//                  of an object's members)
//   [patterns]     kind=regular expression a name of that kind must match,
//                  for the rule "name-pattern" (off unless [rules] turns it
//                  on): table, view, procedure, function, column,
//                  parameter.  By default tables are PascalCase and no
//                  procedure starts with "sp_"; an empty value drops a kind.
// An unknown section, rule, severity or kind, or a pattern that is no
// regular expression, is an error (thrown, naming the line).
struct LintConfig {
    LintConfig();
    QHash<QString, Severity> severities; // rule -> severity; a rule not here keeps its default
    QHash<QString, QStringList> exceptions; // rule -> case-folded "object" or "object.member"
    QHash<QString, QRegularExpression> patterns; // kind -> what its names match
    Severity severityOf(const QString& rule) const;
    bool excepted(const Finding& finding) const;
};
LintConfig readLintConfig(const QString& path);

// The findings of a schema's objects, object by object in their order,
// without the rules the configuration turns off or the exceptions it names.
QList<Finding> lintSchema(const QString& schema, const QList<const ModelObject*>& objects,
                          const LintConfig& config = {});
QList<Finding> lintSchema(const QString& schema, const QList<ModelObject>& objects,
                          const LintConfig& config = {});

// The description file's sections and keys that match nothing in the
// schema (see findOrphans), as findings of the rule
// "description-file-orphan".
QList<Finding> lintOrphans(const QString& schema, const QList<OrphanEntry>& orphans,
                           const LintConfig& config = {});

// The findings of one schema read from the catalogue, with the
// description file's descriptions, relations and orphans.
QList<Finding> lintCatalogueSchema(Catalogue& catalogue, const QString& schema, const QString& property,
                                   const DescFile* descriptions, const LintConfig& config = {});

// The findings as rows (member, severity, rule, finding) by case-folded
// object name, for the documentation page.
QHash<QString, QList<QStringList>> findingRows(const QList<Finding>& findings);

// Reports: text for people (one line each), JSON, and SARIF 2.1.0.
QString lintText(const QList<Finding>& findings);
QString lintJson(const QList<Finding>& findings);
QString lintSarif(const QList<Finding>& findings);
// The findings' mends as description file text: a section per object with
// its lines (the implied relations, to accept as the team's own).
QString lintIni(const QList<Finding>& findings);

} // namespace dox
