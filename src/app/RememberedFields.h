#pragma once

#include "settings/SettingsStore.h"

#include <QList>
#include <QStringList>

class QComboBox;

// A drop-down's remembered entries; the text in its field stays when the
// list is replaced.
QStringList itemsOf(const QComboBox* box);
void setItems(QComboBox* box, const QStringList& items);

// The drop-downs whose lists, and what their fields last held, the
// settings keep: filled in on start in the stored order, so Connect is one
// click.
class RememberedFields {
public:
    struct Field {
        QComboBox* box;
        QStringList dox::StoredSettings::*list;
        QString dox::StoredSettings::*last; // none: the field's text is not kept
    };
    explicit RememberedFields(QList<Field> fields) : m_fields(std::move(fields)) {}

    // The lists (and, with `texts`, the fields' texts) into the settings.
    void store(dox::StoredSettings& s, bool texts) const;
    // The stored lists, and the texts where some were stored.
    void load(const dox::StoredSettings& s);

    // A first start (no database remembered or last used): the sample shipped
    // beside the program fills `database`.  Returns whether it did.
    static bool offerSample(QComboBox* database, const dox::StoredSettings& s,
                            const QString& programPath);

    // The description file last used with a database (a snapshot by its
    // absolute path); empty for none.  Kept in the settings with the lists.
    QString descriptionFileOf(const QString& database) const;
    void rememberDescriptionFile(const QString& database, const QString& file);

private:
    QList<Field> m_fields;
    QStringList m_descriptionFiles; // "database<TAB>file", the latest first
};
