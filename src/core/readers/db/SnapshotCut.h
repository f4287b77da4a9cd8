#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

namespace dox {

// A snapshot's text with the objects of each schema's lists cut out.  A
// large snapshot is then parsed one object at a time: each object's
// document is small and its memory is used again for the next, where one
// document of the whole file would take several times the file's size.
struct SnapshotCut {
    // The text with every cut object replaced by "{}".
    QByteArray skeleton;
    // One entry per element of "schemas", in order; per list key, one view
    // per element of the list: the object's text, or a null view where the
    // element is not an object and stays in the skeleton.
    QList<QHash<QByteArray, QList<QByteArrayView>>> schemas;
};

// Cuts the objects of the named lists of each schema out of `text`, which
// must outlive the result.  Gives nothing where the text is not laid out as
// a snapshot is (not JSON, a key written with escapes, a list twice): the
// caller then reads the text as one document, which names the fault.
std::optional<SnapshotCut> cutSnapshot(QByteArrayView text, const QList<QByteArray>& listKeys);

} // namespace dox
