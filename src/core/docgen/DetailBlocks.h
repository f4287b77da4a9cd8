#pragma once

#include "db/ObjectDetails.h"

#include <QStringList>
#include <functional>

namespace dox {

// A referenced or referencing object as the page shows it: a link to its
// section where the run documents it, else its schema-qualified name as
// text.
using ReferenceHtml = std::function<QString(const ObjectRef&)>;

// The details blocks under an object's section, each only where it has
// something to show: size, computed and identity columns, unique and check
// constraints, index options, triggers with their sources, the objects it
// uses and that use it, and its own source, collapsed.  Descriptions in
// `details` are the resolved ones, in description markup.
void WriteObjectDetails(QStringList& lines, const ObjectDetails& details,
                        const ReferenceHtml& reference);

// A source text as stored, collapsed under `summary`; HTML-escaped, so
// whatever it holds stays text.  Without a text: "encrypted".
void WriteSourceBlock(QStringList& lines, const QString& summary, const QString& source,
                      bool encrypted);

} // namespace dox
