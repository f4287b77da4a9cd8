/*
 * Carries drop-down lists and field texts between the widgets and the stored settings. Each Field
 * ties a box to the settings members that hold its list and its last text, and store and load walk
 * the same table, so a new box needs only a new entry. The description files travel along as
 * tab-separated pairs.
 */
#include "RememberedFields.h"

#include "Startup.h"

#include <QComboBox>

QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Keeps the typed text across the refill. With "b" typed and the items "a" and "c", addItems makes
// "a" current, index -1 deselects it, and setEditText puts "b" back.
void setItems(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void RememberedFields::store(dox::StoredSettings& s, bool texts) const {
    s.descriptionFiles = m_descriptionFiles;
    for (const Field& f : m_fields) {
        s.*f.list = itemsOf(f.box);
        // Without `texts` the last values already in `s` stay as they were.
        if (texts && f.last)
            s.*f.last = f.box->currentText().trimmed();
    }
}

void RememberedFields::load(const dox::StoredSettings& s) {
    m_descriptionFiles = s.descriptionFiles;
    for (const Field& f : m_fields) {
        // The list goes in first, and a stored text then replaces what setItems kept in the field.
        setItems(f.box, s.*f.list);
        if (f.last && !(s.*f.last).isEmpty())
            f.box->setEditText(s.*f.last);
    }
}

bool RememberedFields::offerSample(QComboBox* database, const dox::StoredSettings& s,
                                   const QString& programPath) {
    if (!s.databases.isEmpty() || !s.lastDatabase.isEmpty())
        return false;
    const QString sample = startup::bundledSample(programPath);
    if (sample.isEmpty())
        return false;
    setItems(database, {sample});
    database->setEditText(sample);
    return true;
}

namespace {

// The database a remembered pair "database<TAB>file" names.
QString databaseOf(const QString& pair) { return pair.section(QLatin1Char('\t'), 0, 0); }

} // namespace

QString RememberedFields::descriptionFileOf(const QString& database) const {
    for (const QString& pair : m_descriptionFiles)
        if (databaseOf(pair).compare(database, Qt::CaseInsensitive) == 0)
            return pair.section(QLatin1Char('\t'), 1);
    return QString();
}

void RememberedFields::rememberDescriptionFile(const QString& database, const QString& file) {
    if (database.isEmpty() || file.trimmed().isEmpty())
        return;
    // Names are compared without regard to case, so remembering "SALES" replaces the pair of
    // "Sales" and moves it to the front. This leaves one pair for each database.
    m_descriptionFiles.removeIf(
        [&](const QString& pair) { return databaseOf(pair).compare(database, Qt::CaseInsensitive) == 0; });
    m_descriptionFiles.prepend(database + QLatin1Char('\t') + file);
    while (m_descriptionFiles.size() > 50) // the oldest go
        m_descriptionFiles.removeLast();
}
