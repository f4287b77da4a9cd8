#include "RememberedFields.h"

#include "Startup.h"

#include <QComboBox>

QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

void setItems(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void RememberedFields::store(dox::StoredSettings& s, bool texts) const {
    for (const Field& f : m_fields) {
        s.*f.list = itemsOf(f.box);
        if (texts && f.last)
            s.*f.last = f.box->currentText().trimmed();
    }
}

void RememberedFields::load(const dox::StoredSettings& s) const {
    for (const Field& f : m_fields) {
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
