#include "PageParts.h"

#include "catalogue/TextConversions.h"

#include <cstring>

namespace {

// Where `needle` first occurs in `text` from `from` on, or -1.  A page of
// hundreds of megabytes is searched before its first part can show: the C
// library's search is many times faster there than QByteArrayView::indexOf.
qsizetype find(QByteArrayView text, QByteArrayView needle, qsizetype from = 0) {
    if (from >= text.size())
        return -1;
    const void* at = memmem(text.data() + from, size_t(text.size() - from), needle.data(),
                            size_t(needle.size()));
    return at ? static_cast<const char*>(at) - text.data() : -1;
}

QString unescaped(QByteArrayView attribute) {
    return QString::fromUtf8(attribute)
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The anchor names a run of the page holds: name="…" after "<a ".
QList<QByteArray> anchorNames(QByteArrayView text) {
    QList<QByteArray> names;
    static const QByteArray open = "<a name=\"";
    for (qsizetype at = find(text, open); at >= 0; at = find(text, open, at + 1)) {
        const qsizetype start = at + open.size();
        const qsizetype end = text.indexOf('"', start);
        if (end < 0)
            break;
        names << text.sliced(start, end - start).toByteArray();
    }
    return names;
}

// Links "#name" (quoted or not, in href and xlink:href) to an anchor of
// another part lead to that part's file.
QByteArray relinked(QByteArrayView text, int part, const QHash<QByteArray, int>& rawAnchors,
                    const std::function<QString(int)>& partFile) {
    QByteArray out;
    out.reserve(text.size() + 1024);
    qsizetype last = 0;
    static const QByteArray href = "href=";
    for (qsizetype at = find(text, href); at >= 0; at = find(text, href, at + href.size())) {
        qsizetype start = at + href.size();
        const bool quoted = start < text.size() && text.at(start) == '"';
        if (quoted)
            ++start;
        if (start >= text.size() || text.at(start) != '#')
            continue;
        qsizetype end = start + 1;
        while (end < text.size() && (quoted ? text.at(end) != '"'
                                            : text.at(end) != '>' && !QChar::isSpace(uchar(text.at(end)))))
            ++end;
        const auto target = rawAnchors.constFind(text.sliced(start + 1, end - start - 1).toByteArray());
        if (target == rawAnchors.constEnd() || *target == part)
            continue;
        out += text.sliced(last, start - last);
        out += partFile(*target).toUtf8();
        last = start; // the "#name" stays after the file
    }
    out += text.sliced(last);
    return out;
}

QByteArray navigation(int part, int parts, const std::function<QString(int)>& partFile) {
    QByteArray nav = "<p class=\"parts\">";
    if (part > 0)
        nav += "<a href=\"" + partFile(part - 1).toUtf8() + "\">&lt; Previous part</a> ";
    nav += "Part " + QByteArray::number(part + 1) + " of " + QByteArray::number(parts);
    if (part + 1 < parts)
        nav += " <a href=\"" + partFile(part + 1).toUtf8() + "\">Next part &gt;</a>";
    return nav + "</p>\n";
}

} // namespace

PageParts splitPage(QByteArrayView html, qsizetype maxBytes,
                    const std::function<QString(int)>& partFile,
                    const std::function<void(int, const QByteArray&)>& take, qsizetype firstBytes) {
    PageParts out;
    const qsizetype bodyAt = html.indexOf("<body>");
    const qsizetype tailAt = html.lastIndexOf("</body>");
    if (bodyAt < 0 || tailAt < bodyAt) {
        out.count = 1;
        take(0, html.toByteArray());
        return out;
    }
    const QByteArray head = html.first(bodyAt + 6).toByteArray() + '\n';
    const QByteArray tail = html.sliced(tailAt).toByteArray();
    const QByteArrayView body = html.sliced(bodyAt + 6, tailAt - bodyAt - 6);

    // Runs of whole sections of about maxBytes each (the first of about
    // firstBytes), as views of the body.
    QList<QByteArrayView> runs;
    static const QByteArray section = "\n<a name=\"";
    qsizetype start = 0;
    for (qsizetype at = find(body, section); at >= 0; at = find(body, section, at + 1))
        if (at - start >= (runs.isEmpty() && firstBytes > 0 ? firstBytes : maxBytes)) {
            runs << body.sliced(start, at + 1 - start);
            start = at + 1;
        }
    runs << body.sliced(start);

    // The first part needs only where each anchor is; the names as the
    // page's DOM gives them follow once it is taken.
    QList<QList<QByteArray>> names(runs.size());
    QHash<QByteArray, int> rawAnchors;
    for (int k = 0; k < runs.size(); ++k) {
        names[k] = anchorNames(runs.at(k));
        for (const QByteArray& name : std::as_const(names[k]))
            if (!rawAnchors.contains(name)) // the first of a name counts
                rawAnchors.insert(name, k);
    }
    out.count = int(runs.size());
    for (int k = 0; k < runs.size(); ++k) {
        const QByteArray nav = runs.size() > 1 ? navigation(k, out.count, partFile) : QByteArray();
        take(k, head + nav + relinked(runs.at(k), k, rawAnchors, partFile) + nav + tail);
        if (k > 0)
            continue;
        for (int j = 0; j < runs.size(); ++j)
            for (const QByteArray& name : std::as_const(names[j])) {
                const QString text = unescaped(name);
                out.order.append({text, j});
                const QString key = dox::asciiUpper(text);
                if (!out.anchors.contains(key))
                    out.anchors.insert(key, j);
            }
    }
    return out;
}

bool partHolds(QByteArrayView part, const QString& text) {
    const qsizetype body = part.indexOf("<body>");
    QByteArray seen;
    seen.reserve(part.size());
    bool inTag = false;
    for (const char c : part.sliced(body < 0 ? 0 : body)) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            seen += c;
    }
    return unescaped(seen).contains(text, Qt::CaseInsensitive);
}
