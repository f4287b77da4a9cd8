// The site's search over the names and descriptions of objects, columns
// and parameters.  The index is a script of the site itself
// (search-index.js), loaded the first time the box is used, so the search
// works from a web server and from disk alike under the pages' policy
// (scripts of the site only, none inline).  Results are text, never markup.
(function () {
  'use strict';
  var MAX_SHOWN = 50;
  var box, hits, root, index = null, entries = null, loading = false, pending = null;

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
      show([], 0);
      return;
    }
    if (!entries) {
      pending = query;
      loadIndex();
      return;
    }
    var terms = whole.split(/\s+/);
    var buckets = [[], [], [], [], [], [], [], []];
    var found = 0;
    for (var i = 0; i < entries.length; ++i) {
      var e = entries[i];
      var all = true;
      for (var t = 0; t < terms.length && all; ++t)
        all = e.hay.indexOf(terms[t]) >= 0;
      if (!all)
        continue;
      ++found;
      var b = buckets[rank(e, whole)];
      if (b.length < MAX_SHOWN)
        b.push(e);
    }
    var shown = [];
    for (var k = 0; k < buckets.length && shown.length < MAX_SHOWN; ++k)
      shown = shown.concat(buckets[k].slice(0, MAX_SHOWN - shown.length));
    show(shown, found);
    hits.setAttribute('data-ms', (performance.now() - started).toFixed(1));
  }

  function show(shown, found) {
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
    if (found > shown.length) {
      var more = document.createElement('li');
      more.className = 'more';
      more.textContent = (found - shown.length) + ' more; type more of the name';
      hits.appendChild(more);
    }
    hits.setAttribute('data-found', String(found));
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
        show([], 0);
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
