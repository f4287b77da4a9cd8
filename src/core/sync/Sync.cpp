/*
 * Compares file and database descriptions object by object and brings one side in step with the
 * other. compareDescriptions gives each object and member a state, and that state alone, with the
 * dropMissing or overwrite switch, decides what happens to it. A push turns the items into T-SQL
 * for a script or for a live run in one transaction. A pull edits the file's lines in memory and
 * then writes the file back with its byte order mark and kind of line break.
 */
#include "sync/Sync.h"

#include "Error.h"
#include "TextFile.h"
#include "catalogue/DescriptionFile.h"
#include "catalogue/TextConversions.h"
#include "db/OdbcCatalogue.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

namespace dox {

namespace {

QString literal(const QString& text) { return QLatin1Char('N') + QuoteSQLString(text, true); }

// The level arguments of an item for the property procedures.
QString levels(const SyncItem& item, const QString& schema) {
    // The names pass through literal, but levelType and memberType go between quotes as they are
    // and have to be plain words such as table or column.
    QString out = QStringLiteral("N'schema', %1, N'%2', %3")
                      .arg(literal(schema), item.levelType, literal(item.object));
    out += item.memberType.isEmpty()
               ? QStringLiteral(", NULL, NULL")
               : QStringLiteral(", N'%1', %2").arg(item.memberType, literal(item.member));
    return out;
}

// pullIntoFile counts with the same test that pullIntoLines fills by, so the number returned
// matches the values filled in.
bool pulls(const SyncItem& item, bool overwrite) {
    return item.state == SyncState::OnlyInDatabase ||
           (overwrite && item.state == SyncState::Different);
}

QString keyOf(const SyncItem& item) {
    return item.memberType.isEmpty() ? QStringLiteral("_Description") : item.member;
}

} // namespace

// Turns the two characters \n, in either case, into a real line break before the end is trimmed,
// so a mark at the very end vanishes too: "Total@@\n" becomes "Total". Blanks at the start are
// kept and count as a difference.
QString storedForm(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\\n"), QStringLiteral("\n"), Qt::CaseInsensitive);
    out.remove(QStringLiteral("@@"));
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

QList<SyncItem> compareDescriptions(const QList<DescribedObject>& inventory) {
    QList<SyncItem> items;
    const auto classify = [](SyncItem& item) {
        // Only the compared copies are converted; the item keeps both texts as they came. Two
        // empty forms are equal and so Same, which is why equality is tested before emptiness.
        const QString file = storedForm(item.file), database = storedForm(item.database);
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
    return items;
}

QString stateName(SyncState state) {
    switch (state) {
    case SyncState::Same: return QStringLiteral("same");
    case SyncState::OnlyInFile: return QStringLiteral("only in file");
    case SyncState::OnlyInDatabase: return QStringLiteral("only in database");
    case SyncState::Different: return QStringLiteral("different");
    }
    return QString();
}

QStringList syncTable(const QList<SyncItem>& items, bool dropMissing) {
    QStringList lines;
    int differences = 0;
    for (const SyncItem& item : items) {
        if (item.state == SyncState::Same)
            continue;
        ++differences;
        const QString action = pushAction(item, dropMissing);
        lines << QStringLiteral("%1%2: %3; file \"%4\", database \"%5\"%6")
                     .arg(item.object,
                          item.member.isEmpty() ? QString() : QLatin1Char('.') + item.member,
                          stateName(item.state), item.file, item.database,
                          action.isEmpty() ? QString() : QStringLiteral("; push: ") + action);
    }
    lines << QStringLiteral("%1 difference%2 in %3 descriptions.")
                 .arg(differences)
                 .arg(differences == 1 ? QString() : QStringLiteral("s"))
                 .arg(items.size());
    return lines;
}

// pushStatements tests for the word "drop" and treats any other action as an update, so the two
// have to change together.
QString pushAction(const SyncItem& item, bool dropMissing) {
    switch (item.state) {
    case SyncState::OnlyInFile:
    case SyncState::Different: return QStringLiteral("update or add");
    case SyncState::OnlyInDatabase: return dropMissing ? QStringLiteral("drop") : QString();
    case SyncState::Same: break;
    }
    return QString();
}

QStringList pushStatements(const QList<SyncItem>& items, const QString& schema,
                           const QString& property, bool dropMissing) {
    QStringList out;
    const QString name = literal(property);
    for (const SyncItem& item : items) {
        const QString action = pushAction(item, dropMissing);
        if (action.isEmpty())
            continue;
        const QString where = levels(item, schema);
        // Makes each statement repeatable: whether the property exists is decided on the server at
        // run time, not from the item's state.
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

QStringList pushScript(const QStringList& statements) {
    // With XACT_ABORT on, a run-time error rolls back the whole transaction instead of letting
    // later statements run and be committed.
    QStringList lines{QStringLiteral("SET XACT_ABORT ON;"), QStringLiteral("BEGIN TRANSACTION;"),
                      QString()};
    for (const QString& s : statements)
        lines << s.split(QStringLiteral("\r\n")) << QString();
    lines << QStringLiteral("COMMIT TRANSACTION;");
    return lines;
}

void applyStatements(OdbcCatalogue& catalogue, const QStringList& statements,
                     const std::function<void(int, int)>& progress) {
    catalogue.rows(QStringLiteral("BEGIN TRANSACTION"));
    for (int i = 0; i < statements.size(); ++i) {
        // Hears the number of statements finished so far; the full number is reported only once
        // the commit has gone through.
        if (progress)
            progress(i, int(statements.size()));
        try {
            catalogue.rows(statements.at(i));
        } catch (const Error& e) {
            try {
                catalogue.rows(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
            } catch (const Error&) {
                // The server may have ended the transaction itself.
            }
            // i counts from 0 and the message from 1: a failure at i = 1 of five reads "Statement
            // 2 of 5".
            throw Error(QStringLiteral("Statement %1 of %2 failed; nothing was changed.\n%3\n%4")
                            .arg(i + 1)
                            .arg(statements.size())
                            .arg(statements.at(i), e.message()));
        }
    }
    catalogue.rows(QStringLiteral("COMMIT TRANSACTION"));
    if (progress)
        progress(int(statements.size()), int(statements.size()));
}

QStringList pullIntoLines(const QStringList& lines, const QList<SyncItem>& items, bool overwrite) {
    QStringList out = lines;
    // The first header line of each section, by case-folded name.
    static const QRegularExpression header(QStringLiteral("^\\s*\\[(.*)\\]\\s*$"));
    // Holds places in the lines as they are before any insertion, which is why the edits below run
    // from the last section to the first.
    QHash<QString, int> sections;
    for (int i = 0; i < out.size(); ++i) {
        const auto m = header.match(out.at(i));
        const QString name = m.captured(1).trimmed().toCaseFolded();
        if (m.hasMatch() && !sections.contains(name)) // a repeated section is not read
            sections.insert(name, i);
    }
    // What to fill, by the section it goes to; objects without a section
    // get one at the end, in the order met.
    QMap<int, QList<const SyncItem*>> known; // by header line
    QStringList newSections;
    QHash<QString, QList<const SyncItem*>> forNew;
    for (const SyncItem& item : items) {
        if (!pulls(item, overwrite))
            continue;
        const QString folded = item.object.toCaseFolded();
        if (sections.contains(folded)) {
            known[sections.value(folded)] << &item;
        } else {
            // Names the object once, in the spelling first met, while forNew gathers all its items
            // under the folded name.
            if (!forNew.contains(folded))
                newSections << item.object;
            forNew[folded] << &item;
        }
    }
    // Last section first, so that lines added to one leave the places of
    // those before it as they are.
    for (auto it = known.end(); it != known.begin();) {
        --it;
        const int start = it.key();
        // Ends up one past the section's last line, at the next header or at the end of the lines.
        int end = start + 1;
        while (end < out.size() && !header.match(out.at(end)).hasMatch())
            ++end;
        for (const SyncItem* item : it.value()) {
            const QString key = keyOf(*item);
            // Starting at the header puts the first key of an empty section right below it. Blank
            // lines and comments do not move lastKey: with the header at 4, keys at 5 and 6, a
            // blank at 7 and the next header at 8, a new key goes in at 7, before the blank.
            int lastKey = start, found = -1;
            for (int i = start + 1; i < end && found < 0; ++i) {
                const QString& line = out.at(i);
                const int eq = int(line.indexOf(QLatin1Char('=')));
                if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
                    continue;
                lastKey = i;
                if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                    found = i;
            }
            if (found >= 0) {
                const QString& line = out.at(found);
                // Everything up to and including the equals sign stays, so the key keeps its
                // spelling and spacing.
                out[found] = line.left(line.indexOf(QLatin1Char('=')) + 1) + item->database;
            } else {
                out.insert(lastKey + 1, key + QLatin1Char('=') + item->database);
                // The section has grown by a line; without this the search for the next item would
                // stop one line short.
                ++end;
            }
        }
    }
    for (const QString& object : newSections) {
        QString description;
        QStringList members;
        for (const SyncItem* item : forNew.value(object.toCaseFolded())) {
            if (item->memberType.isEmpty())
                description = item->database;
            else
                members << item->member + QLatin1Char('=') + item->database;
        }
        // Sets the new section off with an empty line, unless the text is empty or already ends
        // with one.
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out << QString();
        WriteDescSection(out, object, description);
        out += members;
    }
    return out;
}

int pullIntoFile(const QString& path, const QList<SyncItem>& items, bool overwrite) {
    int filled = 0;
    for (const SyncItem& item : items)
        filled += pulls(item, overwrite);
    // With nothing to fill the file is neither read, created nor rewritten.
    if (filled == 0)
        return 0;
    QByteArray bytes;
    QFile f(path);
    // A file that does not exist is no error: bytes stays empty and the write below creates it.
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
        bytes = f.readAll();
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    QString text = QString::fromUtf8(bom ? bytes.mid(3) : bytes);
    // One \r\n anywhere is enough for the whole file to be written with \r\n, and so is an empty
    // text. This has to be read before the breaks are made uniform.
    const bool crlf = text.contains(QStringLiteral("\r\n")) || text.isEmpty();
    const bool finalBreak = text.endsWith(QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The last break is taken off and put back after the join; left in, split would give an extra
    // empty line at the end.
    if (finalBreak)
        text.chop(1);
    // Splitting an empty text would give one empty line, not none.
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    QString result = pullIntoLines(lines, items, overwrite).join(crlf ? QStringLiteral("\r\n")
                                                                      : QStringLiteral("\n"));
    if (finalBreak)
        result += crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    writeFileWhole(path, (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + result.toUtf8());
    return filled;
}

} // namespace dox
