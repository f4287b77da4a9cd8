#!/usr/bin/env python3
"""The published site in a real browser (headless Chromium): the index and
an object page under the pages' policy, the search (type a column's name,
the object appears, Enter opens it), a phone's width, the dark variant,
print, and the site without script.  Exits 77 (skipped) without Chromium.

  test_site_browser.py --cli build/bin/doxtera-cli [--shots docs/]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tools"))
from browser import Browser, find_chromium  # noqa: E402

CLI = None
SHOTS = None

# A description that would run script if the page let it: the pages keep
# descriptions as HTML, the policy stops what they hold.
HOSTILE = (b"[Products]\r\n_Description=Products <script>document.title='ran'</script>"
           b"<img src=x onerror=\"document.title='ran'\">\r\n")


def luminance(css_colour):
    parts = css_colour[css_colour.index("(") + 1:css_colour.index(")")].split(",")
    r, g, b = (float(p) / 255 for p in parts[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


class Site(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        ini = os.path.join(cls.work.name, "shop.ini")
        with open(os.path.join(ROOT, "samples", "shop.ini"), "rb") as f:
            text = f.read()
        with open(ini, "wb") as f:
            f.write(text.rstrip(b"\r\n") + b"\r\n\r\n" + HOSTILE)
        cls.site = os.path.join(cls.work.name, "site")
        subprocess.run([CLI, "publish", "-d", os.path.join(ROOT, "samples", "shop.json"),
                        "--desc-file", ini, "-o", cls.site, "-q"], check=True)
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.work.cleanup()

    def url(self, page):
        return "file://" + os.path.join(self.site, page)

    def setUp(self):
        b = self.browser
        b.screen(1280, 900)
        b.media()
        b.scripts(True)
        b.log()

    def shot(self, name):
        if SHOTS:
            self.browser.picture(os.path.join(SHOTS, name))

    def assertOnlyInlineRefused(self):
        """The policy refused nothing of the site's own, and the page ran
        nothing a description held."""
        for line in self.browser.log():
            if "Content Security Policy" in line:
                self.assertIn("inline", line, line)
        self.assertNotEqual(self.browser.evaluate("document.title"), "ran")

    def test_index(self):
        b = self.browser
        b.open(self.url("index.html"))
        self.assertEqual(b.evaluate("document.title"), "Shop")
        self.assertFalse(b.evaluate("document.querySelector('.site-search').hidden"))
        schemas = b.evaluate("[...document.querySelectorAll('.site-nav .schemas > li > a')].map(a => a.textContent)")
        self.assertEqual(schemas, ["audit", "dbo", "sales"])
        self.assertEqual(b.evaluate("document.querySelector('.site-nav [aria-current=page]').textContent"),
                         "Overview")
        # The site's style sheet applies: readable type, not the page's 8 pt.
        size = b.evaluate("parseFloat(getComputedStyle(document.querySelector('main td')).fontSize)")
        self.assertGreaterEqual(size, 13)
        self.assertOnlyInlineRefused()
        self.shot("site-index.png")

    def test_object_page(self):
        b = self.browser
        b.open(self.url("dbo/Orders.html"))
        self.assertEqual(b.evaluate("document.title"), "Orders \u2014 dbo \u2014 Shop")
        self.assertEqual(b.evaluate("document.querySelector('.site-nav [aria-current=page]').textContent"),
                         "Orders")
        self.assertEqual(b.evaluate("[...document.querySelectorAll('.crumbs a')].map(a => a.textContent)"),
                         ["Shop", "dbo"])
        # The open kind is the object's.
        self.assertEqual(b.evaluate("document.querySelector('.site-nav details[open] summary').textContent"),
                         "Tables (7)")
        self.assertOnlyInlineRefused()
        self.shot("site-object.png")

    def test_description_runs_nothing(self):
        b = self.browser
        b.open(self.url("dbo/Products.html"))
        refused = [line for line in b.log() if "Content Security Policy" in line]
        self.assertEqual(len(refused), 2, refused)  # the script and the handler
        self.assertTrue(all("inline" in line for line in refused), refused)
        self.assertNotEqual(b.evaluate("document.title"), "ran")

    def test_search(self):
        b = self.browser
        b.open(self.url("dbo/Customers.html"))
        b.evaluate("document.querySelector('.site-search input').focus()")
        # Typed in two goes: the second narrows the first one's matches.
        b.type("ship")
        b.wait_for("document.querySelector('.site-search-hits').getAttribute('data-found') !== null")
        b.type("date")
        b.wait_for("document.querySelector('.site-search-hits').getAttribute('data-found') === '1'")
        hit = b.evaluate("document.querySelector('.site-search-hits a').textContent")
        self.assertEqual(hit, "ShipDate column of dbo.Orders")
        self.shot("site-search.png")
        b.events = [e for e in b.events if e["method"] != "Page.loadEventFired"]
        b.key("Enter", windows_code=13)
        b.wait_event("Page.loadEventFired")
        self.assertTrue(b.evaluate("location.href").endswith("/dbo/Orders.html"))
        # A description's words find their object; a name no object has, nothing.
        b.evaluate("document.querySelector('.site-search input').focus()")
        b.type("invoices printed")
        b.wait_for("document.querySelector('.site-search-hits').getAttribute('data-found') !== null")
        self.assertIn("Name column of dbo.Customers",
                      b.evaluate("document.querySelector('.site-search-hits').innerText"))
        b.evaluate("(i => { i.value = ''; })(document.querySelector('.site-search input'))")
        b.type("nosuchthing")
        b.wait_for("document.querySelector('.site-search-hits').getAttribute('data-found') === '0'")
        self.assertEqual(b.evaluate("document.querySelectorAll('.site-search-hits li').length"), 0)
        self.assertOnlyInlineRefused()

    def test_many_matches(self):
        """A query matching more than the search looks through still puts
        the object of that very name first."""
        b = self.browser
        column = lambda n: {"COLUMN_NAME": n, "COLUMN_DATATYPE": 4, "COLUMN_TYPENAME": "int"}
        tables = [{"name": "T%03d" % t, "columns": [column("Code%02d" % c) for c in range(20)]}
                  for t in range(150)] + [{"name": "Code", "columns": [column("Id")]}]
        snapshot = os.path.join(self.work.name, "many.json")
        with open(snapshot, "w", encoding="utf-8") as f:
            json.dump({"format": "doxtera-catalogue", "version": 1, "database": "Many",
                       "schemas": [{"name": "dbo", "tables": tables}]}, f)
        site = os.path.join(self.work.name, "many")
        subprocess.run([CLI, "publish", "-d", snapshot, "-o", site, "-q", "--no-history"], check=True)
        b.open("file://" + os.path.join(site, "index.html"))
        b.evaluate("document.querySelector('.site-search input').focus()")
        b.type("code")
        b.wait_for("document.querySelector('.site-search-hits').getAttribute('data-found') === 'many'")
        self.assertEqual(b.evaluate("document.querySelector('.site-search-hits a').textContent"),
                         "Code table in dbo")
        self.assertEqual(b.evaluate("document.querySelector('.site-search-hits li.more').textContent"),
                         "Many more; type more of the name")
        # Typing on narrows to what there is.
        b.type("07")
        b.wait_for("document.querySelector('.site-search-hits').getAttribute('data-found') === '150'")

    def test_phone(self):
        b = self.browser
        b.screen(390, 844, mobile=True)
        b.open(self.url("dbo/Orders.html"))
        # Nothing runs off the side: wide tables scroll inside the page.
        self.assertLessEqual(b.evaluate("document.documentElement.scrollWidth"), 390)
        # The page first, the navigation after it.
        self.assertGreater(b.evaluate("document.querySelector('.site-nav').getBoundingClientRect().top"),
                           b.evaluate("document.querySelector('main h3').getBoundingClientRect().top"))
        self.shot("site-phone.png")

    def test_dark(self):
        b = self.browser
        b.open(self.url("dbo/Orders.html"))
        light = b.evaluate("getComputedStyle(document.body).backgroundColor")
        b.media(colour_scheme="dark")
        dark = b.evaluate("getComputedStyle(document.body).backgroundColor")
        self.assertGreater(luminance(light), 0.8)
        self.assertLess(luminance(dark), 0.2)
        self.assertGreater(luminance(b.evaluate("getComputedStyle(document.body).color")), 0.6)
        self.shot("site-dark.png")

    def test_print(self):
        b = self.browser
        b.media(media="print")
        b.open(self.url("dbo/Orders.html"))
        for part in (".site-nav", ".site-header", ".crumbs"):
            self.assertEqual(b.evaluate("getComputedStyle(document.querySelector('%s')).display" % part), "none")

    def test_without_script(self):
        b = self.browser
        b.scripts(False)
        b.open(self.url("dictionary.html"))
        # No search box without its script; the dictionary holds every member.
        self.assertEqual(b.evaluate("getComputedStyle(document.querySelector('.site-search')).display"), "none")
        text = b.evaluate("document.body.innerText")
        for member in ("ShipDate", "Email", "@CustomerId"):
            self.assertIn(member, text)


def main():
    global CLI, SHOTS
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--cli", required=True)
    p.add_argument("--shots", help="folder for pictures of the site")
    a, rest = p.parse_known_args()
    CLI = os.path.abspath(a.cli)
    SHOTS = a.shots and os.path.abspath(a.shots)
    if not find_chromium():
        print("SKIP: Chromium is not installed (scripts/install-deps.sh installs it)")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
