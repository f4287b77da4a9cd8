/*
 * Compares the descriptions in a description file with those kept in a database as extended
 * properties, and carries differences either way. compareDescriptions() turns an inventory and the
 * file's orphan entries into a flat list of items, each with a state, and the reports, push and
 * pull all work from that list. markUnsupported() has to run before the reports and the push, as
 * both read the flag it sets. A push is built as T-SQL text first, then either laid out as a
 * script or run in one transaction. A pull edits the file's lines in memory and writes them back
 * in the shape they were read in.
 */
#include "sync/Sync.h"

#include "Error.h"
#include "TextFile.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/DescriptionFileEdit.h"
#include "catalogue/TextConversions.h"
#include "catalogue/ExtendedProperty.h"
#include "db/Catalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

namespace dox {

namespace {

// The N prefix makes a Unicode literal; without it SQL Server would convert the text to the
// database's code page and lose characters outside it.
QString literal(const QString& text) { return QLatin1Char('N') + QuoteSQLString(text, true); }

// The level arguments of an item for the property procedures.
QString levels(const SyncItem& item, const QString& schema) {
    // The three-argument arg() fills all places in one pass, so a name that contains "%2" is not
    // taken for a place itself. For column Id of table Orders in dbo the result reads: N'schema',
    // N'dbo', N'table', N'Orders', N'column', N'Id'.
    QString out = QStringLiteral("N'schema', %1, N'%2', %3")
                      .arg(literal(schema), item.levelType, literal(item.object));
    // An object's own description has no second level; its type and name must then both be NULL.
    out += item.memberType.isEmpty()
               ? QStringLiteral(", NULL, NULL")
               : QStringLiteral(", N'%1', %2").arg(item.memberType, literal(item.member));
    return out;
}

// Whether the database's text is wanted in the file. A text the file lacks is always wanted, one
// that differs only with `overwrite`; same, file-only and orphan items never are. The item's
// `direction` is not looked at.
bool wouldPull(const SyncItem& item, bool overwrite) {
    return item.state == SyncState::OnlyInDatabase ||
           (overwrite && item.state == SyncState::Different);
}

// Whether the file can hold the item: its object as a section name, its
// member as a key.
bool holdable(const SyncItem& item) {
    return fileCanHoldSection(item.object) &&
           (item.memberType.isEmpty() || fileCanHoldKey(item.member));
}

// The single test for what a pull writes: pullIntoLines() and the count in pullIntoFile() both use
// it, so the number returned matches the keys filled.
bool pulls(const SyncItem& item, bool overwrite) {
    return wouldPull(item, overwrite) && holdable(item);
}

// The key of an item within its object's section; an object's own description goes under a fixed
// key, a member's under its name.
QString keyOf(const SyncItem& item) {
    return item.memberType.isEmpty() ? QStringLiteral("_Description") : item.member;
}

} // namespace

// The form in which two descriptions are compared: texts that differ only in link marks or in
// blanks at the ends count as the same. The items keep their texts as given, and a push sends the
// file's text, not this form.
QString storedForm(const QString& text) {
    const QString out = withoutLinkMarks(unmarkLineBreaks(text));
    // Blanks at either end do not count: the description file drops them.
    return out.trimmed();
}

// Gives each object's own item first, then its members, in inventory order, with the orphans at
// the end. Items with no text on either side are kept too, as Same, so the list's size is the
// number of descriptions looked at.
QList<SyncItem> compareDescriptions(const QList<DescribedObject>& inventory,
                                    const QList<OrphanEntry>& orphans) {
    QList<SyncItem> items;
    const auto classify = [](SyncItem& item) {
        const QString file = storedForm(item.file), database = storedForm(item.database);
        // Equality is tested first, so two empty texts are Same and not OnlyInFile. Emptiness is
        // judged on the compared form: a database value of only blanks counts as missing, though
        // the property exists.
        item.state = file == database      ? SyncState::Same
                     : database.isEmpty() ? SyncState::OnlyInFile
                     : file.isEmpty()     ? SyncState::OnlyInDatabase
                                          : SyncState::Different;
    };
    for (const DescribedObject& o : inventory) {
        SyncItem own{o.name, o.levelType, QString(), QString(), o.file, o.database};
        classify(own);
        items << own;
        for (const DescribedMember& m : o.members) {
            SyncItem member{o.name, o.levelType, m.type, m.name, m.file, m.database};
            classify(member);
            items << member;
        }
    }
    for (const OrphanEntry& o : orphans) {
        // An orphan has no level type and no database text, as nothing in the database matches it.
        // Its member type is set only when a column or parameter is missing; otherwise it stays
        // empty.
        SyncItem item{o.section, QString(),
                      o.missing == QLatin1String("column") || o.missing == QLatin1String("parameter")
                          ? o.missing
                          : QString(),
                      o.key, o.value, QString(), SyncState::Orphan};
        item.missing = o.missing;
        item.renamedTo = o.renamedTo;
        items << item;
    }
    for (SyncItem& item : items)
        item.direction = defaultDirection(item.state);
    return items;
}

// Only one-sided differences get a direction by themselves. Texts that differ and orphans start as
// Skip, so neither side is overwritten and nothing is removed from the file by default.
SyncDirection defaultDirection(SyncState state) {
    switch (state) {
    case SyncState::OnlyInFile: return SyncDirection::ToDatabase;
    case SyncState::OnlyInDatabase: return SyncDirection::ToFile;
    default: return SyncDirection::Skip;
    }
}

QString directionName(SyncDirection direction) {
    switch (direction) {
    case SyncDirection::ToDatabase: return QStringLiteral("to database");
    case SyncDirection::ToFile: return QStringLiteral("to file");
    case SyncDirection::RemoveFromFile: return QStringLiteral("remove from file");
    case SyncDirection::Skip: break;
    }
    return QStringLiteral("skip");
}

// Asks the server once, about the first parameter found, and applies the answer to all of them;
// with no parameter it is not asked at all. Of three parameters with one Same, all three are
// flagged but 2 is returned, as only differing ones are counted.
int markUnsupported(QList<SyncItem>& items, DescriptionStore& server, const QString& schema) {
    // Orphans name parameters the server does not have: never asked, never marked.
    const auto isParameter = [](const SyncItem& i) {
        return i.memberType == QLatin1String("parameter") && i.state != SyncState::Orphan;
    };
    const auto parameter = std::find_if(items.cbegin(), items.cend(), isParameter);
    if (parameter == items.cend() ||
        server.storesParameterProperties(schema, parameter->levelType, parameter->object,
                                            parameter->member))
        return 0;
    int marked = 0;
    for (SyncItem& item : items)
        if (isParameter(item)) {
            item.unsupported = true;
            marked += item.state != SyncState::Same;
        }
    return marked;
}

// Unsupported items are left out, since no push could ever settle them; orphans do count as a
// difference.
bool differs(const QList<SyncItem>& items) {
    return std::any_of(items.cbegin(), items.cend(), [](const SyncItem& i) {
        return i.state != SyncState::Same && !i.unsupported;
    });
}

// "descriptions" counts all items, those that are the same included, while "differences" lists
// only the others. "push" is empty when a push would leave the item alone, and "renamedTo" appears
// only when there is a suggestion.
QString syncJson(const QList<SyncItem>& items, const QString& schema, bool dropMissing) {
    QJsonArray differences;
    for (const SyncItem& item : items) {
        if (item.state == SyncState::Same)
            continue;
        QJsonObject difference{{"object", item.object},
                               {"levelType", item.levelType},
                               {"memberType", item.memberType},
                               {"member", item.member},
                               {"state", stateName(item)},
                               {"file", item.file},
                               {"database", item.database},
                               {"push", item.unsupported ? QString() : pushAction(item, dropMissing)},
                               {"unsupported", item.unsupported}};
        if (!item.renamedTo.isEmpty())
            difference.insert("renamedTo", item.renamedTo);
        differences << difference;
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"schema", schema},
                                                       {"descriptions", int(items.size())},
                                                       {"differences", differences}})
                                 .toJson(QJsonDocument::Indented));
}

QString stateName(SyncState state) {
    switch (state) {
    case SyncState::Same: return QStringLiteral("same");
    case SyncState::OnlyInFile: return QStringLiteral("only in file");
    case SyncState::OnlyInDatabase: return QStringLiteral("only in database");
    case SyncState::Different: return QStringLiteral("different");
    case SyncState::Orphan: return QStringLiteral("in file, no such object or member");
    }
    return QString();
}

// An orphan's wording depends on what is missing, so it needs the whole item and not just the
// state.
QString stateName(const SyncItem& item) {
    return item.state == SyncState::Orphan ? orphanStateName(item.missing) : stateName(item.state);
}

// One line for each item that is not Same, then a total. Unsupported parameters are listed and
// counted here, although differs() passes over them.
QStringList syncTable(const QList<SyncItem>& items, bool dropMissing) {
    QStringList lines;
    int differences = 0;
    for (const SyncItem& item : items) {
        if (item.state == SyncState::Same)
            continue;
        ++differences;
        const QString action = pushAction(item, dropMissing);
        // An orphan has no database text to show and no push action, so its line gives the file's
        // text and a possible new name instead.
        if (item.state == SyncState::Orphan) {
            lines << QStringLiteral("%1%2: %3; file \"%4\"%5")
                         .arg(item.object,
                              item.member.isEmpty() ? QString() : QLatin1Char('.') + item.member,
                              stateName(item), item.file,
                              item.renamedTo.isEmpty()
                                  ? QString()
                                  : QStringLiteral("; perhaps renamed to ") + item.renamedTo);
            continue;
        }
        lines << QStringLiteral("%1%2: %3; file \"%4\", database \"%5\"%6")
                     .arg(item.object,
                          item.member.isEmpty() ? QString() : QLatin1Char('.') + item.member,
                          stateName(item.state), item.file, item.database,
                          item.unsupported   ? QStringLiteral("; not supported by this server")
                          : action.isEmpty() ? QString()
                                             : QStringLiteral("; push: ") + action);
    }
    lines << QStringLiteral("%1 difference%2 in %3 descriptions.")
                 .arg(differences)
                 .arg(differences == 1 ? QString() : QStringLiteral("s"))
                 .arg(items.size());
    return lines;
}

// What a push does with an item; empty means nothing. The words are shown in the reports and also
// compared in pushStatements(), so a change to "update or add" or "drop" must be made there too. A
// description only in the database is dropped just when `dropMissing` is set.
QString pushAction(const SyncItem& item, bool dropMissing) {
    if (item.unsupported)
        return QString();
    switch (item.state) {
    case SyncState::OnlyInFile:
    case SyncState::Different: return QStringLiteral("update or add");
    case SyncState::OnlyInDatabase: return dropMissing ? QStringLiteral("drop") : QString();
    case SyncState::Same:
    case SyncState::Orphan: break;
    }
    return QString();
}

QStringList pushStatements(const QList<SyncItem>& items, const QString& schema,
                           const QString& property, bool dropMissing) {
    // A value the server cannot keep stops the push before anything is made
    // of it: cut, it would lose text without a word.
    QStringList tooLong;
    // All values over the limit are gathered before throwing, so one error names every one of
    // them. A value of exactly the limit passes.
    for (const SyncItem& item : items)
        if (pushAction(item, dropMissing) == QLatin1String("update or add"))
            if (const int bytes = propertyValueBytes(item.file, true); bytes > kPropertyValueLimit)
                tooLong << tooLongForProperty(
                    schema + QLatin1Char('.') + item.object +
                        (item.member.isEmpty() ? QString() : QLatin1Char('.') + item.member),
                    bytes);
    if (!tooLong.isEmpty())
        throw Error(tooLong.join(QLatin1Char('\n')) +
                    QStringLiteral("\nShorten it in the description file; nothing was pushed."));
    QStringList out;
    const QString name = literal(property);
    for (const SyncItem& item : items) {
        const QString action = pushAction(item, dropMissing);
        if (action.isEmpty())
            continue;
        const QString where = levels(item, schema);
        // The server decides at run time whether the property exists, because
        // sp_updateextendedproperty fails on a missing one and sp_addextendedproperty on an
        // existing one. The compared state is not enough: a property holding only blanks is
        // OnlyInFile, yet must be updated, not added.
        const QString exists =
            QStringLiteral("IF EXISTS (SELECT 1 FROM sys.fn_listextendedproperty(%1, %2))").arg(name, where);
        if (action == QLatin1String("drop")) {
            out << QStringLiteral("%1\r\n    EXEC sp_dropextendedproperty %2, %3;").arg(exists, name, where);
            continue;
        }
        const QString arguments = QStringLiteral("%1, %2, %3").arg(name, literal(item.file), where);
        out << QStringLiteral("%1\r\n    EXEC sp_updateextendedproperty %2;\r\nELSE\r\n"
                              "    EXEC sp_addextendedproperty %2;")
                   .arg(exists, arguments);
    }
    return out;
}

// With XACT_ABORT ON a run-time error rolls back the whole transaction, so the script cannot go on
// and commit half of the changes.
QStringList pushScript(const QStringList& statements) {
    QStringList lines{QStringLiteral("SET XACT_ABORT ON;"), QStringLiteral("BEGIN TRANSACTION;"),
                      QString()};
    // A statement spans several lines joined by CR LF; split here, each becomes its own entry in
    // the list.
    for (const QString& s : statements)
        lines << s.split(QStringLiteral("\r\n")) << QString();
    lines << QStringLiteral("COMMIT TRANSACTION;");
    return lines;
}

// Runs the statements in one transaction: all take effect or none. `progress` hears (0, 3), (1,
// 3), (2, 3) and (3, 3) for three statements, and may throw Cancelled at each of these calls to
// undo the whole push.
void applyStatements(DescriptionStore& server, const QStringList& statements,
                     const std::function<void(int, int)>& progress) {
    const auto rollBack = [&server] {
        try {
            // ROLLBACK without an open transaction is itself an error, hence the test of
            // @@TRANCOUNT. An Error from here is swallowed so that the caller gets the failure
            // that led to the rollback.
            server.execute(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
        } catch (const Error&) {
            // The server may have ended the transaction itself.
        }
    };
    const auto step = [&](int done) {
        if (progress)
            progress(done, int(statements.size()));
    };
    try {
        server.execute(QStringLiteral("BEGIN TRANSACTION"));
        for (int i = 0; i < statements.size(); ++i) {
            step(i);
            try {
                server.execute(statements.at(i));
            } catch (const Cancelled&) {
                // Passed on unchanged to the outer handler, which rolls back, so that a cancel is
                // not reported as a failed statement.
                throw;
            } catch (const Error& e) {
                rollBack();
                // The numbers are filled in first and the two texts together last, so a "%"
                // sequence inside a statement or message is left as it is.
                throw Error(
                    QStringLiteral("Statement %1 of %2 failed; nothing was changed.\n%3\n%4")
                        .arg(i + 1)
                        .arg(statements.size())
                        .arg(statements.at(i), e.message()));
            }
        }
        step(int(statements.size())); // the last moment to cancel
    } catch (const Cancelled&) {
        rollBack(); // sent after what still runs, so it ends the transaction
        throw;
    }
    // Reached only after every statement has run and the last progress call has returned, so a
    // cancel from `progress` can no longer come in between.
    server.execute(QStringLiteral("COMMIT TRANSACTION"));
}

QStringList pullIntoLines(const QStringList& lines, const QList<SyncItem>& items, bool overwrite) {
    // The values to fill by section, in the order the objects come.
    QList<SectionKeys> edits;
    // Holds an index, not a pointer, because appending to `edits` may move its elements. "Orders"
    // and "ORDERS" share one edit, under the spelling that came first.
    QHash<QString, qsizetype> editOf; // case-folded object -> its edit
    for (const SyncItem& item : items) {
        if (!pulls(item, overwrite))
            continue;
        const QString folded = item.object.toCaseFolded();
        if (!editOf.contains(folded)) {
            editOf.insert(folded, edits.size());
            edits.append({item.object, {}, {}});
        }
        edits[editOf.value(folded)].keys.append({keyOf(item), fileValue(item.database)});
    }
    // A new section in the file's own shape: its description and the note,
    // scope, foot note and tick lines first, then the members.
    for (SectionKeys& edit : edits) {
        // The description is kept apart from the members because WriteDescSection() takes it as an
        // argument; it stays empty when only members are pulled.
        QString description;
        QStringList members;
        for (const auto& [key, value] : edit.keys) {
            if (key == QLatin1String("_Description"))
                description = value;
            else
                members << key + QLatin1Char('=') + value;
        }
        WriteDescSection(edit.newLines, edit.section, description);
        edit.newLines += members;
    }
    return setSectionKeys(lines, edits);
}

// Names what a pull would want but has to leave out because the file cannot hold the name, as
// "Object" or "Object.Member", so that a caller can report it.
QStringList unpullable(const QList<SyncItem>& items, bool overwrite) {
    QStringList names;
    for (const SyncItem& item : items)
        if (wouldPull(item, overwrite) && !holdable(item))
            names << (item.memberType.isEmpty() ? item.object
                                                : item.object + QLatin1Char('.') + item.member);
    return names;
}

// Returns the number of descriptions filled. They are counted first, so with nothing to pull the
// file is neither read nor rewritten.
int pullIntoFile(const QString& path, const QList<SyncItem>& items, bool overwrite) {
    int filled = 0;
    for (const SyncItem& item : items)
        filled += pulls(item, overwrite);
    if (filled == 0)
        return 0;
    TextShape shape;
    const QStringList lines = readLinesWithShape(path, shape);
    writeLinesWithShape(path, pullIntoLines(lines, items, overwrite), shape);
    return filled;
}

} // namespace dox

namespace dox {

// Takes out only orphan entries, whatever else the list holds, so a description whose object still
// exists is not lost. Returns the number of orphans handed to removeEntries(); with none, the file
// is not opened.
int removeFromFile(const QString& path, const QList<SyncItem>& items) {
    QList<std::pair<QString, QString>> entries;
    for (const SyncItem& item : items)
        if (item.state == SyncState::Orphan)
            entries.append({item.object, item.member});
    if (entries.isEmpty())
        return 0;
    TextShape shape;
    const QStringList lines = readLinesWithShape(path, shape);
    writeLinesWithShape(path, removeEntries(lines, entries), shape);
    return int(entries.size());
}

} // namespace dox
