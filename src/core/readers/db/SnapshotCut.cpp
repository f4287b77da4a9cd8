/*
 * Copies a snapshot's text into a skeleton while leaving out the objects of the wanted lists,
 * which come back as views into the original text. One cursor moves forward through nested
 * callbacks: the top-level members lead to the elements of "schemas", those to each schema's
 * members, and those to the elements of each wanted list. Text is copied lazily, in one piece up
 * to each cut and one last piece at the end. A false from any step travels up through the
 * callbacks, and the result is then empty.
 */
#include "SnapshotCut.h"

namespace dox {

namespace {

// Walks the text once, keeping track of strings and brackets only: whether
// each cut object and the skeleton are valid JSON is for the parser to say.
class Cutter {
public:
    Cutter(QByteArrayView text, const QList<QByteArray>& listKeys)
        : m_p(text.data()), m_end(text.data() + text.size()),
          m_copied(text.data()), m_listKeys(listKeys) {}

    std::optional<SnapshotCut> run() {
        bool schemasSeen = false;
        const bool ok = members([&](QByteArrayView key) {
            if (key != QByteArrayView("schemas"))
                return skipValue();
            // A second "schemas" would append its entries after the first one's, and positions
            // would no longer match one array of the skeleton.
            if (schemasSeen)
                return false;
            schemasSeen = true;
            return elements([&] { return schema(); });
        });
        // Only blanks may follow the closing brace; other trailing text gives no result.
        skipBlanks();
        if (!ok || m_p != m_end)
            return std::nullopt;
        // The tail after the last cut; where nothing was cut, this is the whole text.
        m_cut.skeleton.append(m_copied, m_end - m_copied);
        // The move spares a copy of the member and leaves it emptied, so run() serves one call per
        // Cutter.
        return std::move(m_cut);
    }

private:
    bool schema() {
        // The entry is added before the element is looked at, so that an element that is no object
        // still takes its place and indexes stay equal to those in "schemas". The reference holds
        // because no further entry is added until this call returns.
        auto& lists = m_cut.schemas.emplace_back();
        skipBlanks();
        if (m_p == m_end || *m_p != '{')
            return skipValue();
        return members([&](QByteArrayView key) {
            const QByteArray k = key.toByteArray();
            if (!m_listKeys.contains(k))
                return skipValue();
            if (lists.contains(k))
                return false;
            // This creates the entry even for an empty list, so an empty list differs from an
            // absent one.
            QList<QByteArrayView>& objects = lists[k];
            return elements([&] {
                skipBlanks();
                if (m_p == m_end || *m_p != '{') {
                    // The null view keeps later views at their element's index; the text stays in
                    // the skeleton because m_copied does not move.
                    objects.append(QByteArrayView());
                    return skipValue();
                }
                const char* start = m_p;
                if (!skipValue())
                    return false;
                // With "tables" as list key, {"schemas":[{"tables":[{"a":1},5]}]} gives the
                // skeleton {"schemas":[{"tables":[{},5]}]} and the views {"a":1} and null. The
                // comma after a cut object is copied with the next piece.
                m_cut.skeleton.append(m_copied, start - m_copied).append("{}");
                m_copied = m_p;
                objects.append(QByteArrayView(start, m_p - start));
                return true;
            });
        });
    }

    void skipBlanks() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool at(char c) {
        skipBlanks();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    // At a quote: moves past the string; `raw` is its text, null where it
    // holds an escape.
    bool string(QByteArrayView* raw = nullptr) {
        const char* start = ++m_p;
        bool escaped = false;
        while (m_p != m_end) {
            const char c = *m_p++;
            if (c == '\\') {
                escaped = true;
                if (m_p == m_end)
                    return false;
                // The character after a backslash is passed unseen, so an escaped quote does not
                // end the string.
                ++m_p;
            } else if (c == '"') {
                if (raw)
                    *raw = escaped ? QByteArrayView() : QByteArrayView(start, m_p - 1 - start);
                return true;
            }
        }
        return false;
    }
    bool skipValue() {
        skipBlanks();
        if (m_p == m_end)
            return false;
        if (*m_p == '"')
            return string();
        // A number, true, false or null runs up to the next delimiter; its spelling is not
        // checked.
        if (*m_p != '{' && *m_p != '[') {
            while (m_p != m_end && !QByteArrayView(",]} \t\r\n").contains(*m_p))
                ++m_p;
            return true;
        }
        // Both bracket kinds share one counter: {"a":[1]} goes 1, 2, 1, 0 and ends there. Strings
        // are passed whole, so brackets inside them do not count, and a loop instead of recursion
        // keeps deep nesting off the stack.
        int depth = 0;
        while (m_p != m_end) {
            const char c = *m_p;
            if (c == '"') {
                if (!string())
                    return false;
                continue;
            }
            ++m_p;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return true;
        }
        return false;
    }
    // An object whose members `member(key)` reads from the value on.
    template <class F> bool members(F member) {
        if (!at('{'))
            return false;
        if (at('}'))
            return true;
        do {
            QByteArrayView key;
            skipBlanks();
            // A null key means it held an escape and could not be compared as raw bytes; an empty
            // key "" is not null and passes. The callback must leave the cursor just behind the
            // value, where a comma or the closing brace is looked for.
            if (m_p == m_end || *m_p != '"' || !string(&key) || key.isNull() || !at(':') ||
                !member(key))
                return false;
        } while (at(','));
        return at('}');
    }
    template <class F> bool elements(F element) {
        if (!at('['))
            return false;
        if (at(']'))
            return true;
        do {
            if (!element())
                return false;
        } while (at(','));
        return at(']');
    }

    const char* m_p;
    const char* m_end;
    // Start of the text not yet in the skeleton; it never runs ahead of m_p.
    const char* m_copied;
    const QList<QByteArray>& m_listKeys;
    SnapshotCut m_cut;
};

} // namespace

std::optional<SnapshotCut> cutSnapshot(QByteArrayView text, const QList<QByteArray>& listKeys) {
    return Cutter(text, listKeys).run();
}

} // namespace dox
