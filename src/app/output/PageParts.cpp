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

const QByteArray kAnchor = "<a name=\"";

// The anchor names a run of the page holds: name="…" after "<a ".
QList<QByteArray> anchorNames(QByteArrayView text) {
    QList<QByteArray> names;
    for (qsizetype at = find(text, kAnchor); at >= 0; at = find(text, kAnchor, at + 1)) {
        const qsizetype start = at + kAnchor.size();
        const qsizetype end = text.indexOf('"', start);
        if (end < 0)
            break;
        names << text.sliced(start, end - start).toByteArray();
    }
    return names;
}

// The anchor names each run holds, as anchorNames finds them: taken from
// the index when there is one.
QList<QList<QByteArray>> runAnchorNames(QByteArrayView html, const QList<QByteArrayView>& runs,
                                        const PageIndex* index) {
    QList<QList<QByteArray>> names(runs.size());
    if (!index) {
        for (int k = 0; k < runs.size(); ++k)
            names[k] = anchorNames(runs.at(k));
        return names;
    }
    int k = 0;
    for (const PageIndex::Anchor& a : index->anchors) {
        const char* at = html.data() + a.at;
        while (k < runs.size() && at >= runs.at(k).data() + runs.at(k).size())
            ++k;
        if (k == runs.size())
            break;
        const char* runEnd = runs.at(k).data() + runs.at(k).size();
        if (at < runs.at(k).data() || a.at + kAnchor.size() > runEnd - html.data() ||
            html.data() + a.end >= runEnd)
            continue; // not whole within the run
        names[k] << html.sliced(a.at + kAnchor.size(), a.end - a.at - kAnchor.size()).toByteArray();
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

void PageIndex::scan(QByteArrayView page) {
    for (qsizetype at = find(page, kAnchor, m_next); at >= 0; at = find(page, kAnchor, at + 1)) {
        const qsizetype end = page.indexOf('"', at + kAnchor.size());
        m_waiting = end < 0;
        if (m_waiting) { // the name is not whole yet
            m_next = at;
            m_size = page.size();
            return;
        }
        anchors.append({at, end});
        m_next = at + 1;
    }
    // An anchor may yet begin in the last few bytes.
    m_next = qMax(m_next, page.size() - kAnchor.size() + 1);
    m_size = page.size();
}

PageParts splitPage(QByteArrayView html, qsizetype maxBytes,
                    const std::function<QString(int)>& partFile,
                    const std::function<void(int, const QByteArray&)>& take, qsizetype firstBytes,
                    const PageIndex* index) {
    if (index && !index->covers(html.size()))
        index = nullptr; // of another page, or of a part of it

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

    // Where the sections begin in the body: a line "<a name=...".
    QList<qsizetype> sections;
    if (index) {
        const qsizetype bodyStart = bodyAt + 6;
        for (const PageIndex::Anchor& a : index->anchors)
            if (a.at - 1 >= bodyStart && a.at + kAnchor.size() <= tailAt &&
                html.at(a.at - 1) == '\n')
                sections << a.at - 1 - bodyStart;
    } else {
        static const QByteArray section = '\n' + kAnchor;
        for (qsizetype at = find(body, section); at >= 0; at = find(body, section, at + 1))
            sections << at;
    }
    // Runs of whole sections of about maxBytes each (the first of about
    // firstBytes), as views of the body.
    QList<QByteArrayView> runs;
    qsizetype start = 0;
    for (const qsizetype at : std::as_const(sections))
        if (at - start >= (runs.isEmpty() && firstBytes > 0 ? firstBytes : maxBytes)) {
            runs << body.sliced(start, at + 1 - start);
            start = at + 1;
        }
    runs << body.sliced(start);

    // The first part needs only where each anchor is; the names as the
    // page's DOM gives them follow once it is taken.
    const QList<QList<QByteArray>> names = runAnchorNames(html, runs, index);
    QHash<QByteArray, int> rawAnchors;
    for (int k = 0; k < runs.size(); ++k)
        for (const QByteArray& name : names.at(k))
            if (!rawAnchors.contains(name)) // the first of a name counts
                rawAnchors.insert(name, k);
    out.count = int(runs.size());
    for (int k = 0; k < runs.size(); ++k) {
        const QByteArray nav = runs.size() > 1 ? navigation(k, out.count, partFile) : QByteArray();
        take(k, head + nav + relinked(runs.at(k), k, rawAnchors, partFile) + nav + tail);
        if (k > 0)
            continue;
        for (int j = 0; j < runs.size(); ++j)
            for (const QByteArray& name : names.at(j)) {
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
