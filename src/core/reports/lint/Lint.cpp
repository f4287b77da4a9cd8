/*
 * Checks the objects of a database schema against a fixed table of rules and renders the findings
 * as text, JSON, description file sections or SARIF. lintCatalogueSchema reads one schema into a
 * model, lintSchema passes its objects through the check functions, and lintOrphans adds the
 * description file's entries that match nothing. A check only names a rule and words a message;
 * keep then gives the finding its severity or drops it, from the configuration that readLintConfig
 * read or, where that is silent, from the rule's default. The rule id is the string that ties
 * check, rule table, configuration and output together, so it must be spelt alike in all of them.
 */
#include "lint/Lint.h"

#include "Error.h"
#include "TextFile.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionInventory.h"
#include "catalogue/ObjectTree.h"
#include "catalogue/SchemaModel.h"
#include "db/SqlTypes.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <functional>

namespace dox {

namespace {

// Severity values index this list, and severityFromName turns a position back into a value. The
// order must therefore follow the enum: "warning" stands at 2, so Severity(2) has to be
// Severity::Warning.
const QStringList kSeverityNames{QStringLiteral("off"), QStringLiteral("note"), QStringLiteral("warning"),
                                 QStringLiteral("error")};

// Gives a pointer into the static list of lintRules, so it stays valid until the program ends. The
// id must match exactly, case included; null means there is no such rule, which readLintConfig
// reports as a fault and severityOf treats as off.
const LintRule* ruleOf(const QString& id) {
    for (const LintRule& r : lintRules())
        if (r.id == id)
            return &r;
    return nullptr;
}

// "CustomerId", "Customer_ID", "customerid": the name before the "id".
QString referenceStem(const QString& column) {
    // A bare "Id" has no name before it, so a column needs at least three characters to have a
    // stem.
    if (column.size() < 3 || !column.endsWith(QLatin1String("id"), Qt::CaseInsensitive))
        return QString();
    // Cutting two characters makes "CustomerId" into "Customer", and "Customer_ID" into
    // "Customer_", which then loses its underscore. "_id" ends up empty, which callers take as no
    // reference. Words that merely end in "id" pass too ("Paid" gives "Pa"), so a stem means
    // something only once a table of that name is found.
    QString stem = column.left(column.size() - 2);
    if (stem.endsWith(QLatin1Char('_')))
        stem.chop(1);
    return stem;
}

// Keeps a finding at the severity the configuration gives its rule, unless
// the rule is off or the finding excepted.
void keep(QList<Finding>& out, const LintConfig& config, Finding f) {
    // Whatever severity the caller put into the finding is overwritten here, which is why the
    // callers can pass Severity::Off as a filler.
    f.severity = config.severityOf(f.rule);
    if (f.severity != Severity::Off && !config.excepted(f))
        out << f;
}

// Hears a finding of the object at hand: rule, member (empty: the object),
// message, and the file line that mends it.
struct Find {
    std::function<void(const QString&, const QString&, const QString&, const QString&)> hear;
    // Exists beside the function object because a std::function cannot carry a default argument;
    // with it, checks that have no line to offer leave out `fix`.
    void operator()(const QString& rule, const QString& member, const QString& message,
                    const QString& fix = QString()) const {
        hear(rule, member, message, fix);
    }
};

// Case-folded columns some foreign key of the object holds.
QSet<QString> foreignKeyColumns(const ModelObject& o) {
    QSet<QString> out;
    // Relations with `declared` false are taken in as well, so a column that such a relation
    // already holds is not suggested again by impliedRelations.
    for (const ForeignKeyRow& k : o.foreignKeys)
        for (const ForeignKeyField& f : k.fields)
            out.insert(f.COLUMN_NAME.toCaseFolded());
    return out;
}

// Tests each declared key by comparing its sorted, case-folded columns with the equally sorted
// first columns of each index. For a key (CustomerId, Region), an index (Region, CustomerId, Date)
// leads with it, while (CustomerId, Date, Region) does not, as its first two columns are
// CustomerId and Date.
void foreignKeysWithoutIndex(const ModelObject& o, const Find& find) {
    for (const ForeignKeyRow& k : o.foreignKeys) {
        // An undeclared relation is not enforced by the server, so no index is asked for it.
        if (!k.declared)
            continue;
        // Two lists, because the folded one is sorted for the comparison while the message shows
        // the columns in the key's own order and spelling.
        QStringList wanted, spelt;
        for (const ForeignKeyField& f : k.fields) {
            wanted << f.COLUMN_NAME.toCaseFolded();
            spelt << f.COLUMN_NAME;
        }
        std::sort(wanted.begin(), wanted.end());
        // An index leads with the key when its first columns are the key's, in any order.
        const bool led = std::any_of(o.indexes.cbegin(), o.indexes.cend(), [&](const IndexRow& i) {
            // An index with fewer columns than the key cannot lead with it; leaving here also
            // keeps the at() calls below within range.
            if (i.fields.size() < wanted.size())
                return false;
            QStringList leading;
            for (qsizetype c = 0; c < wanted.size(); ++c)
                leading << i.fields.at(c).toCaseFolded();
            std::sort(leading.begin(), leading.end());
            return leading == wanted;
        });
        if (!led)
            find(QStringLiteral("foreign-key-without-index"), QString(),
                 QStringLiteral("No index of %1 leads with the columns of %2 (%3).")
                     .arg(o.name, k.FKEY_NAME, spelt.join(QStringLiteral(", "))));
    }
}

// A secondary index whose columns lead another's (or are the same) adds
// little but cost; the primary key and unique indexes stay, as they also
// enforce something.
void overlappingIndexes(const ModelObject& o, const Find& find) {
    for (const IndexRow& narrow : o.indexes) {
        // Only a secondary index can be the superfluous one. The index it is measured against may
        // be of any type.
        if (narrow.INDEX_TYPE != codes::IndexSecondary)
            continue;
        for (const IndexRow& wide : o.indexes) {
            // Both loops take the entries by reference, so comparing addresses tells an index from
            // itself even if two entries were alike in all their fields. The size test keeps
            // wide.fields.at(c) in range.
            if (&wide == &narrow || wide.fields.size() < narrow.fields.size())
                continue;
            bool leads = true;
            // Unlike the foreign key check, the order of columns counts here: (A, B) is led by (A,
            // B, C) but not by (B, A, C), since a search on A alone is served by the first and not
            // by the second.
            for (qsizetype c = 0; c < narrow.fields.size() && leads; ++c)
                leads = wide.fields.at(c).compare(narrow.fields.at(c), Qt::CaseInsensitive) == 0;
            // Of two equal secondary indexes, the second by name is named.
            if (leads && (wide.fields.size() > narrow.fields.size() ||
                          wide.INDEX_TYPE != codes::IndexSecondary || wide.INDEX_NAME < narrow.INDEX_NAME)) {
                // With IX_A and IX_B both on (CustomerId), only IX_B is reported: as the narrow
                // one it finds IX_A, whose name sorts first, while IX_A finds nothing that sorts
                // before it. Without the name test each would be reported against the other, and
                // dropping both would leave no index.
                find(QStringLiteral("overlapping-index"), QString(),
                     QStringLiteral("Index %1 of %2 leads with the columns of %3 (%4).")
                         .arg(wide.INDEX_NAME, o.name, narrow.INDEX_NAME, narrow.fields.join(QStringLiteral(", "))));
                // One wider index is enough to make the point, so each narrow index yields at most
                // one finding.
                break;
            }
        }
    }
}

// Reports from the details alone, so an object without them yields nothing here. A check
// constraint that is both disabled and not trusted gets only the "disabled-check" finding, as
// mending that one is what restores the trust.
void disabledDetails(const ModelObject& o, const Find& find) {
    if (!o.details)
        return;
    for (const TriggerDetail& t : o.details->triggers)
        if (t.disabled)
            find(QStringLiteral("disabled-trigger"), t.name,
                 QStringLiteral("Trigger %1 of %2 is disabled.").arg(t.name, o.name));
    for (const CheckDetail& ch : o.details->checks)
        if (ch.disabled)
            find(QStringLiteral("disabled-check"), ch.name,
                 QStringLiteral("Check constraint %1 of %2 is disabled.").arg(ch.name, o.name));
        else if (ch.notTrusted)
            find(QStringLiteral("untrusted-constraint"), ch.name,
                 QStringLiteral("The server does not trust check constraint %1 of %2.").arg(ch.name, o.name));
}

// The trust of a foreign key is known from its own row, so this needs no details, unlike the check
// constraints in disabledDetails. Undeclared relations are skipped, as the server holds no
// constraint to trust.
void untrustedKeys(const ModelObject& o, const Find& find) {
    for (const ForeignKeyRow& k : o.foreignKeys)
        if (k.declared && k.notTrusted)
            find(QStringLiteral("untrusted-constraint"), k.FKEY_NAME,
                 QStringLiteral("The server does not trust foreign key %1 of %2.").arg(k.FKEY_NAME, o.name));
}

// Where the details tell which index is clustered: a table without one is a
// heap; one that leads with a GUID scatters new rows.
void clusteredIndex(const ModelObject& o, const Find& find) {
    // Without details nothing is known about clustering, and going on would report a heap that may
    // not be one. Details that list no clustered index, or no index at all, do count as a heap.
    if (!o.details)
        return;
    const auto clustered = std::find_if(o.details->indexes.cbegin(), o.details->indexes.cend(),
                                        [](const IndexDetail& i) { return i.clustered; });
    if (clustered == o.details->indexes.cend()) {
        find(QStringLiteral("heap-table"), QString(), QStringLiteral("Table %1 has no clustered index.").arg(o.name));
        // There is no clustered index to look into from here on; `clustered` is the end iterator
        // and must not be dereferenced.
        return;
    }
    if (clustered->columns.isEmpty())
        return;
    const QString& first = clustered->columns.first();
    // The index detail knows its columns by name only, so the type is looked up among the object's
    // columns. Only the first index column matters, as it decides where a new row lands; a GUID in
    // second place raises nothing.
    for (const ColumnRow& c : o.columns)
        if (c.COLUMN_NAME.compare(first, Qt::CaseInsensitive) == 0 && c.COLUMN_DATATYPE == codes::TypeGUID)
            find(QStringLiteral("guid-clustered-key"), c.COLUMN_NAME,
                 QStringLiteral("The clustered index %1 of %2 leads with %3, a uniqueidentifier.")
                     .arg(clustered->name, o.name, c.COLUMN_NAME));
}

// Names against the team's pattern for their kind.
void namePatterns(const ModelObject& o, const LintConfig& config, const Find& find) {
    // Indexed by o.kind - KindTable below, so the order must follow the kind constants from
    // KindTable to KindFunction. A kind added between them needs its name here at the same place.
    static const char* const kinds[] = {"table", "view", "procedure", "function"};
    const auto check = [&](const QString& kind, const QString& name, const QString& member) {
        // A kind without a pattern is not checked at all. match() searches anywhere in the name,
        // so a pattern has to anchor itself: the default for tables, "^[A-Z][A-Za-z0-9]*$",
        // refuses "orders" for its first letter and "OrderLines_Old" for the underscore, but
        // without the anchors it would accept the latter.
        const auto pattern = config.patterns.constFind(kind);
        if (pattern != config.patterns.cend() && !pattern->match(name).hasMatch())
            find(QStringLiteral("name-pattern"), member,
                 QStringLiteral("The %1 name %2 does not match %3.").arg(kind, name, pattern->pattern()));
    };
    // Any other kind has no entry in `kinds`; the range test guards the array access, and such an
    // object still has its columns and parameters checked.
    if (o.kind >= KindTable && o.kind <= KindFunction)
        check(QLatin1String(kinds[o.kind - KindTable]), o.name, QString());
    for (const ColumnRow& c : o.columns)
        check(QStringLiteral("column"), c.COLUMN_NAME, c.COLUMN_NAME);
    // The result entry is left out, as it stands for the return value and not for a parameter
    // somebody named.
    for (const ArgumentRow& a : o.arguments)
        if (a.PARAM_TYPE != codes::ParamResult)
            check(QStringLiteral("parameter"), a.PARAM_NAME, a.PARAM_NAME);
}

// Collects the columns of the unique indexes first, then judges each column once, so a column in
// several unique indexes gives one "nullable-unique-key" finding. Columns of an index over more
// than one column count singly: with a unique (Code, Region), a nullable Region is reported even
// where Code is NOT NULL.
void columnTypes(const ModelObject& o, const Find& find) {
    QSet<QString> unique;
    for (const IndexRow& i : o.indexes)
        if (i.INDEX_TYPE == codes::IndexUnique)
            for (const QString& f : i.fields)
                unique.insert(f.toCaseFolded());
    for (const ColumnRow& c : o.columns) {
        const QString type = c.COLUMN_TYPENAME.toLower();
        if (type == QLatin1String("text") || type == QLatin1String("ntext") || type == QLatin1String("image"))
            find(QStringLiteral("deprecated-type"), c.COLUMN_NAME,
                 QStringLiteral("%1.%2 is of type %3.").arg(o.name, c.COLUMN_NAME, type));
        if ((c.COLUMN_ATTRIBUTES & codes::AttrAllowsNull) && unique.contains(c.COLUMN_NAME.toCaseFolded()))
            find(QStringLiteral("nullable-unique-key"), c.COLUMN_NAME,
                 QStringLiteral("%1.%2 is in a unique index and allows NULL.").arg(o.name, c.COLUMN_NAME));
    }
}

// A column named like a reference ("CustomerId") to a table whose key is one
// column ("Customer", "Customers", "Customeres"), that no foreign key holds.
void impliedRelations(const QString& schema, const ModelObject& o,
                      const QHash<QString, const ModelObject*>& keyed, const Find& find) {
    const QSet<QString> inKeys = foreignKeyColumns(o);
    for (const ColumnRow& c : o.columns) {
        // An empty stem folds to an empty string, so columns that do not end in "id" leave at the
        // next test.
        const QString stem = referenceStem(c.COLUMN_NAME).toCaseFolded();
        // A column of the object's own primary key is passed over, since an OrderId that
        // identifies the rows of Orders is not a reference.
        if (stem.isEmpty() || inKeys.contains(c.COLUMN_NAME.toCaseFolded()) ||
            o.keyColumns.contains(c.COLUMN_NAME, Qt::CaseInsensitive))
            continue;
        // The spellings are tried from singular to plural and the first table found wins: for
        // "CustomerId" a table Customer is taken before Customers. A match on the object itself
        // does not end the search, so the next spelling still gets its turn.
        for (const QString& name : {stem, stem + QLatin1Char('s'), stem + QStringLiteral("es")}) {
            const ModelObject* target = keyed.value(name);
            if (target && target != &o) {
                ForeignKeyRow relation;
                relation.FKEY_NAME = c.COLUMN_NAME;
                relation.PKEY_TABLE_NAME = target->name;
                // first() relies on `keyed` holding only tables with exactly one key column, as
                // lintSchema fills it.
                relation.fields = {{c.COLUMN_NAME, target->keyColumns.first()}};
                // Marks the relation as one to be recorded rather than a constraint of the server;
                // it serves only to have relationLine write the finding's fix, the line that
                // lintIni later puts out.
                relation.declared = false;
                find(QStringLiteral("implied-relation"), c.COLUMN_NAME,
                     QStringLiteral("%1.%2 looks like a reference to %3.%4; no foreign key declares it.")
                         .arg(o.name, c.COLUMN_NAME, target->name, target->keyColumns.first()),
                     relationLine(relation, schema));
                break;
            }
        }
    }
}

} // namespace

// The severity must be one of the enum's values, as at() requires an index inside the list.
QString severityName(Severity severity) { return kSeverityNames.at(int(severity)); }

// Takes the name in any case and with blanks around it, so " Warning " is understood. An unknown
// name gives Severity::Off, which looks just like a real "off"; only `ok`, which may be null,
// tells the two apart.
Severity severityFromName(const QString& name, bool* ok) {
    const qsizetype at = kSeverityNames.indexOf(name.trimmed().toLower());
    if (ok)
        *ok = at >= 0;
    return at < 0 ? Severity::Off : Severity(at);
}

// Built once, on the first call, and never changed, so pointers and references into it last. A
// check whose id has no entry here is silent: severityOf finds neither a configured nor a default
// severity and answers off, and keep drops the finding. In each entry come the id, the default
// severity, the reason and the hint; lintSarif writes all four.
const QList<LintRule>& lintRules() {
    static const QList<LintRule> rules{
        {QStringLiteral("table-without-primary-key"), Severity::Warning,
         QStringLiteral("The table has no primary key."),
         QStringLiteral("Declare the column or columns that identify a row as its primary key.")},
        {QStringLiteral("foreign-key-without-index"), Severity::Warning,
         QStringLiteral("No index leads with the columns of the foreign key."),
         QStringLiteral("Add an index that starts with the key's columns; joins and deletes of the "
                        "referenced rows then need no scan.")},
        {QStringLiteral("overlapping-index"), Severity::Warning,
         QStringLiteral("An index leads with the same columns as another index of the table."),
         QStringLiteral("Drop the narrower index, or merge the two: the wider one serves the "
                        "same searches.")},
        {QStringLiteral("deprecated-type"), Severity::Warning,
         QStringLiteral("The column has a type SQL Server deprecates (text, ntext, image)."),
         QStringLiteral("Use varchar(max), nvarchar(max) or varbinary(max).")},
        {QStringLiteral("disabled-trigger"), Severity::Warning,
         QStringLiteral("The trigger is disabled: what it guards is not done."),
         QStringLiteral("Enable it (ENABLE TRIGGER), or drop it if it is no longer wanted.")},
        {QStringLiteral("disabled-check"), Severity::Warning,
         QStringLiteral("The check constraint is disabled: rows may break it."),
         QStringLiteral("Enable it WITH CHECK, so the server checks the rows already there and "
                        "trusts it again.")},
        {QStringLiteral("untrusted-constraint"), Severity::Warning,
         QStringLiteral("The server does not trust a foreign key or check constraint (made or "
                        "enabled WITH NOCHECK, or disabled): rows may break it, and plans do not "
                        "rely on it."),
         QStringLiteral("Check the rows and trust it again: ALTER TABLE … WITH CHECK CHECK "
                        "CONSTRAINT name.")},
        {QStringLiteral("nullable-unique-key"), Severity::Note,
         QStringLiteral("A column of a unique index allows NULL."),
         QStringLiteral("Make the column NOT NULL, or filter the index on the column being not "
                        "NULL if several rows may lack a value.")},
        {QStringLiteral("undescribed-object"), Severity::Note,
         QStringLiteral("The object has no description."),
         QStringLiteral("Describe it in the description file or in its extended property.")},
        {QStringLiteral("description-file-orphan"), Severity::Warning,
         QStringLiteral("The description file describes an object or member the database does not have."),
         QStringLiteral("Rename the section or key to the name it has now (sync suggests one), or "
                        "remove it: sync --pull removes what matches nothing.")},
        {QStringLiteral("heap-table"), Severity::Warning,
         QStringLiteral("The table has no clustered index: its rows are a heap."),
         QStringLiteral("Cluster it, usually on its primary key, unless it is a staging heap on purpose.")},
        {QStringLiteral("guid-clustered-key"), Severity::Warning,
         QStringLiteral("The clustered index leads with a uniqueidentifier: new rows land all over it."),
         QStringLiteral("Cluster on an ever-increasing key (an identity or a sequence), or fill the "
                        "column with NEWSEQUENTIALID().")},
        {QStringLiteral("name-pattern"), Severity::Off,
         QStringLiteral("A name does not match the pattern the team set for its kind."),
         QStringLiteral("Rename it, or change the pattern under [patterns] in the lint configuration.")},
        {QStringLiteral("broken-relation"), Severity::Warning,
         QStringLiteral("A relation the description file declares names a column or object the "
                        "database does not have, or is not written as a relation."),
         QStringLiteral("Write it as \"_Relation.<name>=column, … -> [schema.]object(column, …)\" "
                        "with the names the objects have now.")},
        {QStringLiteral("implied-relation"), Severity::Note,
         QStringLiteral("The column is named like a reference to another table, but no foreign key "
                        "declares it."),
         QStringLiteral("Declare the foreign key, or record the relation in the description file.")},
    };
    return rules;
}

// Gives "dbo.Orders" for the object itself and "dbo.Orders.CustomerId" for a member. The parts are
// joined as they are, without quoting.
QString Finding::where() const {
    QString out = schema + QLatin1Char('.') + object;
    if (!member.isEmpty())
        out += QLatin1Char('.') + member;
    return out;
}

// The patterns in force when the configuration names none. They stay without effect until the
// "name-pattern" rule, off by default, is given a severity.
LintConfig::LintConfig()
    : patterns{{QStringLiteral("table"), QRegularExpression(QStringLiteral("^[A-Z][A-Za-z0-9]*$"))},
               {QStringLiteral("procedure"), QRegularExpression(QStringLiteral("^(?!sp_)"))}} {}

// A configured severity wins over the rule's default, also when it is off. An id that is in
// neither place counts as off.
Severity LintConfig::severityOf(const QString& rule) const {
    if (const auto it = severities.constFind(rule); it != severities.cend())
        return *it;
    const LintRule* r = ruleOf(rule);
    return r ? r->severity : Severity::Off;
}

// An exception "orders" silences the rule for the object and all its members, "orders.*" for the
// members but not for the object itself, and "orders.customerid" for that one column. The names in
// `exceptions` must already be case-folded, as readLintConfig stores them, because only the
// finding's side is folded here. The schema plays no part, so an exception holds for that name in
// every schema.
bool LintConfig::excepted(const Finding& f) const {
    const QStringList& names = exceptions.value(f.rule);
    const QString object = f.object.toCaseFolded();
    return names.contains(object) ||
           (!f.member.isEmpty() && (names.contains(object + QStringLiteral(".*")) ||
                                    names.contains(object + QLatin1Char('.') + f.member.toCaseFolded())));
}

// Reads the [rules], [exceptions] and [patterns] sections on top of the defaults of LintConfig.
// The first line it cannot make sense of throws an Error with path and line number, so a caller
// gets a fully read configuration or none; a misspelt rule cannot pass as a setting that does
// nothing.
LintConfig readLintConfig(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("Cannot open file \"%1\".").arg(path));
    const QStringList lines = readTextLines(path);
    LintConfig config;
    QString section;
    // Lines are counted from 0 in the loop and from 1 in the message, as editors show them.
    const auto fault = [&](int line, const QString& what) {
        return Error(QStringLiteral("%1, line %2: %3").arg(path).arg(line + 1).arg(what));
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // A ";" or "#" starts a comment only at the beginning of a line. Behind a value it belongs
        // to the value, so "heap-table=off ; staging" fails as an unknown severity.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            if (section != QLatin1String("rules") && section != QLatin1String("exceptions") &&
                section != QLatin1String("patterns"))
                throw fault(i, QStringLiteral("unknown section \"%1\"; there are [rules], [exceptions] and [patterns].")
                                   .arg(line));
            continue;
        }
        // The first "=" parts the line, so a value may hold more of them: "table=^(?=T)" gives the
        // kind "table" and the pattern "^(?=T)".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (section.isEmpty() || eq < 0)
            throw fault(i, QStringLiteral("expected rule=value under [rules] or [exceptions]."));
        const QString rule = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (section == QLatin1String("patterns")) {
            static const QStringList kinds{QStringLiteral("table"),     QStringLiteral("view"),
                                           QStringLiteral("procedure"), QStringLiteral("function"),
                                           QStringLiteral("column"),    QStringLiteral("parameter")};
            const QString kind = rule.toLower();
            if (!kinds.contains(kind))
                throw fault(i, QStringLiteral("unknown kind \"%1\"; patterns are for %2.")
                                   .arg(rule, kinds.join(QStringLiteral(", "))));
            const QRegularExpression pattern(value);
            if (!pattern.isValid())
                throw fault(i, QStringLiteral("\"%1\" is no regular expression: %2.").arg(value, pattern.errorString()));
            // An empty value is itself a valid expression, so it gets past the test above; here it
            // means no check for the kind, which is how a default pattern is switched off.
            if (value.isEmpty())
                config.patterns.remove(kind);
            else
                config.patterns.insert(kind, pattern);
            continue;
        }
        // Reached for [rules] and [exceptions] alike, as the patterns have gone on to the next
        // line by now. The id is compared with its case, unlike section names, kinds and
        // severities.
        if (!ruleOf(rule))
            throw fault(i, QStringLiteral("unknown rule \"%1\".").arg(rule));
        if (section == QLatin1String("rules")) {
            bool ok = false;
            const Severity severity = severityFromName(value, &ok);
            if (!ok)
                throw fault(i, QStringLiteral("unknown severity \"%1\"; use off, note, warning or error.")
                                   .arg(value));
            // A rule set twice keeps the later severity, while repeated lines under [exceptions]
            // add to each other.
            config.severities.insert(rule, severity);
        } else {
            // "Orders, Customer.Name" becomes "orders" and "customer.name", the folded form that
            // LintConfig::excepted looks for.
            for (const QString& name : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                config.exceptions[rule] << name.trimmed().toCaseFolded();
        }
    }
    return config;
}

// A convenience for callers that own the objects by value. The pointers lead into `objects` and
// are needed only for the length of this call.
QList<Finding> lintSchema(const QString& schema, const QList<ModelObject>& objects,
                          const LintConfig& config) {
    QList<const ModelObject*> each;
    for (const ModelObject& o : objects)
        each << &o;
    return lintSchema(schema, each, config);
}

// Runs the checks object by object, so the findings come out in the order of `objects`. Null
// pointers are not allowed in the list. Implied relations are sought only among the objects given
// here; a table left out of the list is not found as a target.
QList<Finding> lintSchema(const QString& schema, const QList<const ModelObject*>& objects,
                          const LintConfig& config) {
    // Tables with a key of one column, by case-folded name, for implied relations.
    QHash<QString, const ModelObject*> keyed;
    // This pass has to finish before the checks start, because a column may refer to a table that
    // comes later in the list. Where names differ only in case, the last table takes the place.
    for (const ModelObject* o : objects)
        if (o->kind == KindTable && o->keyColumns.size() == 1)
            keyed.insert(o->name.toCaseFolded(), o);
    QList<Finding> out;
    for (const ModelObject* object : objects) {
        const ModelObject& o = *object;
        // Binds rule, member and message to the schema and object at hand. It captures by
        // reference and so must not outlive this turn of the loop.
        const Find find{[&](const QString& rule, const QString& member, const QString& message,
                            const QString& fix) {
            keep(out, config, {rule, Severity::Off, schema, o.name, member, message, fix});
        }};
        if (o.description.trimmed().isEmpty())
            find(QStringLiteral("undescribed-object"), QString(),
                 QStringLiteral("%1 has no description.").arg(o.name));
        // Only saves the matching of names; keep would drop the findings of a rule that is off
        // anyway.
        if (config.severityOf(QStringLiteral("name-pattern")) != Severity::Off)
            namePatterns(o, config, find);
        // Procedures and functions are done after the description and the names, as the remaining
        // checks concern keys, indexes and columns.
        if (o.kind != KindTable && o.kind != KindView)
            continue;
        // A synonym can come with KindTable, but its primary key and clustering are not its own to
        // declare. It skips those checks and the implied relations, yet still goes through the
        // ones shared with views below.
        const bool table = o.kind == KindTable && !o.typeDesc.contains(QLatin1String("SYNONYM"));
        if (table && o.keyColumns.isEmpty())
            find(QStringLiteral("table-without-primary-key"), QString(),
                 QStringLiteral("Table %1 has no primary key.").arg(o.name));
        for (const RelationFault& r : o.relationFaults)
            find(QStringLiteral("broken-relation"), r.key,
                 QStringLiteral("The description file's relation %1 of %2 cannot stand: %3.").arg(r.key, o.name, r.message));
        if (table)
            clusteredIndex(o, find);
        foreignKeysWithoutIndex(o, find);
        untrustedKeys(o, find);
        overlappingIndexes(o, find);
        disabledDetails(o, find);
        columnTypes(o, find);
        if (table)
            impliedRelations(schema, o, keyed, find);
    }
    return out;
}

// Turns each unmatched entry into a finding whose object is the section and whose member is the
// key, so exceptions for this rule are written with the names the file uses, not those of the
// database. An entry without a key concerns the section as a whole.
QList<Finding> lintOrphans(const QString& schema, const QList<OrphanEntry>& orphans,
                           const LintConfig& config) {
    QList<Finding> out;
    const QString rule = QStringLiteral("description-file-orphan");
    for (const OrphanEntry& e : orphans) {
        QString message = QStringLiteral("The description file has [%1]%2, but the schema has no such %3.")
                              .arg(e.section, e.key.isEmpty() ? QString() : QLatin1Char(' ') + e.key, e.missing);
        // The new name is only a question in the message; no fix is set, so lintIni writes nothing
        // for orphans.
        if (!e.renamedTo.isEmpty())
            message += QStringLiteral(" Renamed to %1?").arg(e.renamedTo);
        keep(out, config, {rule, Severity::Off, schema, e.section, e.key, message});
    }
    return out;
}

// Findings about the objects come first, then those about the description file. `descriptions` may
// be null, in which case no orphans are sought. They are judged against the inventory of the same
// model, so both parts speak of one reading of the schema.
QList<Finding> lintCatalogueSchema(Catalogue& catalogue, const QString& schema, const QString& property,
                                   const DescFile* descriptions, const LintConfig& config) {
    const SchemaModel model = readSchemaModel(catalogue, schema, property, descriptions);
    QList<Finding> found = lintSchema(schema, model.objects, config);
    if (descriptions)
        found += lintOrphans(schema, findOrphans(descriptions, model.inventory), config);
    return found;
}

// Each row holds member, severity, rule and message, in that order. The key is the case-folded
// object name without its schema, so a lookup must fold the name too, and findings for one name in
// several schemas share a list.
QHash<QString, QList<QStringList>> findingRows(const QList<Finding>& findings) {
    QHash<QString, QList<QStringList>> out;
    for (const Finding& f : findings)
        out[f.object.toCaseFolded()] << QStringList{f.member, severityName(f.severity), f.rule, f.message};
    return out;
}

// One line for each finding, such as "dbo.Orders: warning [heap-table] Table Orders has no
// clustered index."; no findings give an empty text.
QString lintText(const QList<Finding>& findings) {
    QString out;
    for (const Finding& f : findings)
        out += QStringLiteral("%1: %2 [%3] %4\n").arg(f.where(), severityName(f.severity), f.rule, f.message);
    return out;
}

QString lintJson(const QList<Finding>& findings) {
    QJsonArray items;
    for (const Finding& f : findings) {
        QJsonObject item{{QStringLiteral("rule"), f.rule},
                         {QStringLiteral("severity"), severityName(f.severity)},
                         {QStringLiteral("schema"), f.schema},
                         {QStringLiteral("object"), f.object},
                         {QStringLiteral("member"), f.member},
                         {QStringLiteral("message"), f.message}};
        // The "fix" key is present only where there is a line to offer, whereas "member" is always
        // there and empty for a finding about the object itself.
        if (!f.fix.isEmpty())
            item.insert(QStringLiteral("fix"), f.fix);
        items << item;
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("findings"), items}}).toJson());
}

// Collects the fixes into text for the description file; findings without a fix are passed over,
// and with none left the result is empty.
QString lintIni(const QList<Finding>& findings) {
    // One section per object name, as the file keeps them; a line once.
    QStringList order;
    // A QHash keeps no order, so `order` remembers when each object first came up and `spelt` how
    // it was written then. Names that differ only in case fall into one section under the first
    // spelling.
    QHash<QString, QStringList> lines; // case-folded object -> its lines
    QHash<QString, QString> spelt;
    for (const Finding& f : findings) {
        if (f.fix.isEmpty())
            continue;
        const QString folded = f.object.toCaseFolded();
        if (!lines.contains(folded)) {
            order << folded;
            spelt.insert(folded, f.object);
        }
        if (!lines[folded].contains(f.fix))
            lines[folded] << f.fix;
    }
    QString out;
    for (const QString& folded : order) {
        // An object whose name cannot stand as a section header is left out together with its
        // lines.
        if (!fileCanHoldSection(spelt.value(folded)))
            continue;
        out += QStringLiteral("[%1]\n%2\n\n").arg(spelt.value(folded), lines.value(folded).join(QLatin1Char('\n')));
    }
    return out;
}

// Writes one SARIF run: the whole rule table under the tool's driver, also rules without a
// finding, and then the results, which point to their rule by id. The other severity names already
// are SARIF levels, so only off needs translating.
QString lintSarif(const QList<Finding>& findings) {
    // SARIF's levels; a rule off by default is "none".
    const auto level = [](Severity s) { return s == Severity::Off ? QStringLiteral("none") : severityName(s); };
    QJsonArray rules;
    // The level given here is the rule's built-in default; the severity a configuration chose
    // appears on the single results instead.
    for (const LintRule& r : lintRules())
        rules << QJsonObject{
            {QStringLiteral("id"), r.id},
            {QStringLiteral("shortDescription"), QJsonObject{{QStringLiteral("text"), r.reason}}},
            {QStringLiteral("help"), QJsonObject{{QStringLiteral("text"), r.hint}}},
            {QStringLiteral("defaultConfiguration"),
             QJsonObject{{QStringLiteral("level"), level(r.severity)}}}};
    QJsonArray results;
    for (const Finding& f : findings) {
        // A finding sits in a database object and not at a line of a file, so it is placed by its
        // qualified name as a logical location.
        const QJsonObject location{
            {QStringLiteral("logicalLocations"),
             QJsonArray{QJsonObject{{QStringLiteral("fullyQualifiedName"), f.where()},
                                    {QStringLiteral("kind"), f.member.isEmpty() ? QStringLiteral("type")
                                                                                : QStringLiteral("member")}}}}};
        results << QJsonObject{{QStringLiteral("ruleId"), f.rule},
                               {QStringLiteral("level"), level(f.severity)},
                               {QStringLiteral("message"), QJsonObject{{QStringLiteral("text"), f.message}}},
                               {QStringLiteral("locations"), QJsonArray{location}}};
    }
    const QJsonObject run{
        {QStringLiteral("tool"),
         QJsonObject{{QStringLiteral("driver"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("doxtera")}, {QStringLiteral("rules"), rules}}}}},
        {QStringLiteral("results"), results}};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("$schema"),
                                   QStringLiteral("https://json.schemastore.org/sarif-2.1.0.json")},
                                  {QStringLiteral("version"), QStringLiteral("2.1.0")},
                                  {QStringLiteral("runs"), QJsonArray{run}}})
            .toJson());
}

} // namespace dox
