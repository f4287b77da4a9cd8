// The site's search over the names and descriptions of objects, columns
// and parameters.  The index is a script of the site itself
// (search-index.js), loaded the first time the box is used, so the search
// works from a web server and from disk alike under the pages' policy
// (scripts of the site only, none inline).  Results are text, never markup.
(function () {
  'use strict';
  var MAX_SHOWN = 50;
  // A query matching more entries than this stops looking: the names that
  // are the query are found apart, and a reader types on to narrow the
  // rest.
  var MAX_MATCHES = 2000;
  var box, hits, root, index = null, entries = null, loading = false, pending = null;
  // Every entry's text in one string (a native scan of one string is much
  // faster than one per entry), where each entry begins in it, the entries
  // by name, and the last query with its matches when they were all found:
  // typing on only narrows them.
  var text = '', starts = null, byName = null, lastQuery = null, lastMatches = null;

  function loadIndex() {
    if (loading)
      return;
    loading = true;
    var script = document.createElement('script');
    script.src = root + 'search-index.js';
    script.onload = function () {
      index = window.doxteraSearchIndex || { objects: [], members: [] };
      prepare();
      if (pending !== null)
        search(pending);
    };
    document.head.appendChild(script);
  }

  // One entry per object and per member: what it matches on, lower case.
  function prepare() {
    entries = [];
    index.objects.forEach(function (o, i) {
      entries.push({ object: i, member: -1, name: o[2], key: o[2].toLowerCase(), text: o[4],
                     hay: (o[2] + '\n' + o[4]).toLowerCase() });
    });
    index.members.forEach(function (m) {
      entries.push({ object: m[0], member: m[3], name: m[1], key: m[1].toLowerCase(), text: m[2],
                     hay: (m[1] + '\n' + m[2]).toLowerCase() });
    });
    starts = new Int32Array(entries.length + 1);
    var parts = new Array(entries.length), at = 0;
    for (var i = 0; i < entries.length; ++i) {
      starts[i] = at;
      parts[i] = entries[i].hay;
      at += entries[i].hay.length + 1;
    }
    starts[entries.length] = at;
    text = parts.join('\u0001');
    byName = new Map();
    for (var k = 0; k < entries.length; ++k) {
      var list = byName.get(entries[k].key);
      if (list)
        list.push(k);
      else
        byName.set(entries[k].key, [k]);
    }
  }

  function holdsAll(e, terms) {
    for (var t = 0; t < terms.length; ++t)
      if (e.hay.indexOf(terms[t]) < 0)
        return false;
    return true;
  }

  // The entries holding every term, in index order, at most MAX_MATCHES;
  // `complete` says whether that is all of them.
  function matching(whole, terms) {
    var found = [];
    var complete = true;
    if (lastQuery !== null && whole.indexOf(lastQuery) === 0) {
      for (var k = 0; k < lastMatches.length; ++k)
        if (holdsAll(entries[lastMatches[k]], terms))
          found.push(lastMatches[k]);
    } else {
      var longest = terms.reduce(function (a, b) { return b.length > a.length ? b : a; });
      var i = 0;
      for (var at = text.indexOf(longest); at >= 0; at = text.indexOf(longest, starts[i + 1])) {
        while (starts[i + 1] <= at)
          ++i;
        if (!holdsAll(entries[i], terms))
          continue;
        if (found.length === MAX_MATCHES) {
          complete = false;
          break;
        }
        found.push(i);
      }
    }
    lastQuery = complete ? whole : null;
    lastMatches = complete ? found : null;
    return { found: found, complete: complete };
  }

  // The entries whose name is the query.
  function named(whole) {
    return byName.get(whole) || [];
  }

  // 0 the name is the query, 1 it starts with it, 2 holds it, 3 the words
  // are in the name or description; objects before their members.
  function rank(e, whole) {
    var at = e.key.indexOf(whole);
    var r = e.key === whole ? 0 : at === 0 ? 1 : at > 0 ? 2 : 3;
    return r * 2 + (e.member < 0 ? 0 : 1);
  }

  function search(query) {
    var started = performance.now();
    var whole = query.trim().toLowerCase();
    if (!whole) {
      show([], 0, true);
      return;
    }
    if (!entries) {
      pending = query;
      loadIndex();
      return;
    }
    var buckets = [[], [], [], [], [], [], [], []];
    var seen = new Set();
    var take = function (i) {
      if (seen.has(i))
        return;
      seen.add(i);
      var b = buckets[rank(entries[i], whole)];
      if (b.length < MAX_SHOWN)
        b.push(entries[i]);
    };
    var result = matching(whole, whole.split(/\s+/));
    if (!result.complete)
      named(whole).forEach(take);
    result.found.forEach(take);
    var shown = [];
    for (var k = 0; k < buckets.length && shown.length < MAX_SHOWN; ++k)
      shown = shown.concat(buckets[k].slice(0, MAX_SHOWN - shown.length));
    show(shown, seen.size, result.complete);
    hits.setAttribute('data-ms', (performance.now() - started).toFixed(1));
  }

  function show(shown, found, complete) {
    hits.textContent = '';
    shown.forEach(function (e) {
      var o = index.objects[e.object];
      var item = document.createElement('li');
      var link = document.createElement('a');
      link.href = root + o[3];
      var name = document.createElement('span');
      name.className = 'name';
      name.textContent = e.name;
      var what = document.createElement('span');
      what.className = 'what';
      var kind = index.kinds[o[1]], schema = index.schemas[o[0]];
      what.textContent = e.member < 0 ? ' ' + kind + ' in ' + schema
                                      : ' ' + index.memberKinds[e.member] + ' of ' + schema + '.' + o[2];
      link.appendChild(name);
      link.appendChild(what);
      if (e.text) {
        var text = document.createElement('span');
        text.className = 'text';
        text.textContent = e.text;
        link.appendChild(text);
      }
      item.appendChild(link);
      hits.appendChild(item);
    });
    if (found > shown.length || !complete) {
      var more = document.createElement('li');
      more.className = 'more';
      more.textContent = (complete ? (found - shown.length) + ' more' : 'Many more') + '; type more of the name';
      hits.appendChild(more);
    }
    hits.setAttribute('data-found', complete ? String(found) : 'many');
  }

  function links() {
    return Array.prototype.slice.call(hits.querySelectorAll('a'));
  }

  document.addEventListener('DOMContentLoaded', function () {
    var form = document.querySelector('.site-search');
    if (!form)
      return;
    root = form.getAttribute('data-root') || '';
    box = form.querySelector('input');
    hits = form.querySelector('ol');
    form.hidden = false;
    box.addEventListener('focus', loadIndex);
    box.addEventListener('input', function () { search(box.value); });
    box.addEventListener('keydown', function (event) {
      var first = links()[0];
      if (event.key === 'Enter' && first) {
        event.preventDefault();
        window.location.href = first.href;
      } else if (event.key === 'ArrowDown' && first) {
        event.preventDefault();
        first.focus();
      } else if (event.key === 'Escape') {
        box.value = '';
        show([], 0, true);
      }
    });
    hits.addEventListener('keydown', function (event) {
      var all = links(), at = all.indexOf(document.activeElement);
      if (event.key === 'ArrowDown' && at + 1 < all.length) {
        event.preventDefault();
        all[at + 1].focus();
      } else if (event.key === 'ArrowUp') {
        event.preventDefault();
        (at > 0 ? all[at - 1] : box).focus();
      } else if (event.key === 'Escape') {
        box.focus();
      }
    });
  });
})();
