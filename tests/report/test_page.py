"""quorl-report's page in a real browser (Chromium through WebDriver): the
layout at a wide window and a phone's width with names of 190 characters,
the size of the chart's text, the contrast of its colours in the light and
the dark scheme, a two-hour programme's target band along the whole axis,
and the page printed to PDF, each file's and set's heading on the page of
its chart, and light with dark text from a browser in the dark scheme. The
deliveries are drawn as one set too, the missing file left out of it."""

import base64
import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from support import TempDirTest

SYNTHETIC = os.environ.get("QUORL_SYNTHETIC_REPORT", "quorl_synthetic_report")
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
# Everything a browser does here may be slow on a loaded machine; nothing
# waits on a clock but for these limits.
TIMEOUT = 300


def relative_luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((relative_luminance(a), relative_luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def rgb(css):
    """(r, g, b) of a computed colour, "rgb(1, 2, 3)" or "rgba(1, 2, 3, 1)"."""
    inside = css[css.index("(") + 1:css.index(")")]
    parts = [float(p) for p in inside.replace("/", ",").split(",")]
    if len(parts) == 4:
        assert parts[3] == 1, "an opaque colour: %s" % css
    return tuple(round(p) for p in parts[:3])


@unittest.skipUnless(os.access(DRIVER, os.X_OK), "chromium-driver is not installed")
class PageTest(TempDirTest):
    @classmethod
    def setUpClass(cls):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        cls.profile = tempfile.mkdtemp(prefix="quorl-webdriver-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--force-device-scale-factor=1", "--user-data-dir=" + cls.profile):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        cls.browser = webdriver.Chrome(service=Service(DRIVER), options=options)
        cls.browser.set_page_load_timeout(TIMEOUT)
        cls.browser.set_script_timeout(TIMEOUT)
        cls.folder = Path(tempfile.mkdtemp(prefix="quorl-page-"))
        cls.deliveries = cls.folder / "deliveries.html"
        cls.two_hours = cls.folder / "two-hours.html"
        cls.library = cls.folder / "library.html"
        subprocess.run([SYNTHETIC, cls.library, cls.folder / "library.json", "library"], check=True,
                       timeout=TIMEOUT)
        subprocess.run([SYNTHETIC, cls.deliveries, cls.folder / "deliveries.json"], check=True, timeout=TIMEOUT)
        subprocess.run([SYNTHETIC, cls.two_hours, cls.folder / "two-hours.json", "two-hours"], check=True,
                       timeout=TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.folder, ignore_errors=True)

    def open(self, page, width, height=900, scheme="light", media="screen"):
        """Shows page in a viewport of width by height CSS pixels, in the
        colour scheme given, and waits for its fonts."""
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                     {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "media": media, "features": [{"name": "prefers-color-scheme", "value": scheme}]})
        self.browser.get(Path(page).as_uri())
        self.browser.execute_async_script("document.fonts.ready.then(arguments[arguments.length - 1]);")
        self.assertEqual(self.browser.execute_script("return innerWidth;"), width)

    def script(self, source, *args):
        return self.browser.execute_script(source, *args)

    def print_pdf(self, name, background=True):
        """The page shown, printed to a PDF file of A4 pages with margins
        of half an inch, with or without background graphics."""
        printed = self.browser.execute_cdp_cmd("Page.printToPDF", {
            "paperWidth": 8.27, "paperHeight": 11.69, "printBackground": background, "marginTop": 0.5,
            "marginBottom": 0.5, "marginLeft": 0.5, "marginRight": 0.5})
        pdf = self.dir / name
        pdf.write_bytes(base64.b64decode(printed["data"]))
        return pdf

    def test_every_figure_and_verdict_inside_the_viewport(self):
        """With a name of 190 characters without a space: the summary's
        figures and verdicts (the set's row too), the failing list, the
        criteria, the set's table of its files and the footer stay inside
        at 1400 and at 400 px; the figure columns keep their width; at
        400 px each file and set is a block, in the summary and in the
        set's table."""
        boxes = """
            const inside = [];
            for (const selector of arguments[0]) {
              for (const element of document.querySelectorAll(selector)) {
                const box = element.getBoundingClientRect();
                inside.push([selector, box.left, box.right, box.width, getComputedStyle(element).display]);
              }
            }
            return [inside, document.documentElement.scrollWidth, document.documentElement.clientWidth];"""
        selectors = [".summary td.name", ".summary td.il", ".summary td.lra", ".summary td.tp",
                     ".summary td.verdict", ".sets td.name", ".sets td.verdict", ".failing li", ".criteria li",
                     "section.file h2", "section.set h2", "section.set .left-out", "dl div", ".overs",
                     "svg.timeline", "section.set svg.timeline", ".legend li", ".members td.name",
                     ".members td.from", ".members td.il", ".members td.left-out", ".provenance li", ".banner",
                     ".note", "h2 .programme", ".tracks td", ".channel-peaks div", ".overs td"]
        for width in (1400, 400):
            with self.subTest(width=width):
                self.open(self.deliveries, width)
                found, scroll, client = self.script(boxes, selectors)
                self.assertLessEqual(scroll, client, "nothing reaches past the right edge")
                seen = {selector for selector, *_ in found}
                self.assertEqual(seen, set(selectors))
                for selector, left, right, box_width, display in found:
                    self.assertGreaterEqual(left, 0, selector)
                    self.assertLessEqual(right, width, selector)
                    self.assertGreater(box_width, 0, selector)
                cells = {}
                for selector, _, _, box_width, display in found:
                    cells.setdefault(selector, []).append((box_width, display))
                if width == 1400:
                    # The sets' rows among them: their columns are the files'.
                    for figures in (".summary td.il", ".summary td.lra", ".summary td.tp", ".members td.from",
                                    ".members td.il"):
                        widths = {round(w) for w, _ in cells[figures]}
                        self.assertEqual(len(widths), 1, "every row's %s is as wide" % figures)
                        self.assertGreaterEqual(widths.pop(), 70)
                    self.assertGreaterEqual(min(w for w, _ in cells[".summary td.verdict"]), 180,
                                            "the verdict keeps its column")
                else:
                    for names in (".summary td.name", ".sets td.name", ".members td.name"):
                        self.assertEqual({d for _, d in cells[names]}, {"block"}, "one block a file: " + names)
                # The long name is there whole, broken across lines, in the
                # summary and in the set's table.
                for table in (".summary", ".members"):
                    names = self.script("return [...document.querySelectorAll(arguments[0] + ' td.name')]"
                                        ".map(e => [e.textContent, e.getBoundingClientRect().height]);", table)
                    longest = max(names, key=lambda n: len(n[0]))
                    self.assertEqual(len(longest[0]), 190, table)
                    self.assertGreater(longest[1], 2 * min(h for _, h in names), table)
                # The set's loudest true peak is in that file: its figures
                # name it whole, broken across lines.
                text, height, line = self.script("""
                    const peak = document.querySelector('section.set dl.figures .tp').parentElement;
                    return [peak.textContent, peak.getBoundingClientRect().height,
                            parseFloat(getComputedStyle(peak).lineHeight)];""")
                self.assertTrue(text.endswith(" in " + longest[0]), text)
                self.assertGreater(height, 1.5 * line, "the name wraps")

    def test_chart_text_is_at_least_10_px(self):
        """The size of every tick label and title drawn, as shown: its
        font size in the drawing's units times the drawing's scale."""
        sizes = """
            return [...document.querySelectorAll('svg.timeline text')]
              .filter(t => getComputedStyle(t).display !== 'none')
              .map(t => {
                const m = t.getScreenCTM();  // a rotated title's scale too
                return parseFloat(getComputedStyle(t).fontSize) * Math.hypot(m.a, m.b);
              });"""
        for width in (1400, 900, 601, 400):
            with self.subTest(width=width):
                self.open(self.deliveries, width)
                shown = self.script(sizes)
                self.assertGreater(len(shown), 20)
                self.assertGreaterEqual(min(shown), 10.0)
                # Labels that are drawn do not run past the drawing's edges.
                outside = self.script("""
                    return [...document.querySelectorAll('svg.timeline')].flatMap(svg => {
                      const frame = svg.getBoundingClientRect();
                      return [...svg.querySelectorAll('text')]
                        .filter(t => getComputedStyle(t).display !== 'none')
                        .map(t => t.getBoundingClientRect())
                        .filter(b => b.left < frame.left - 0.5 || b.right > frame.right + 0.5)
                        .map(b => [b.left, b.right, frame.left, frame.right]);
                    });""")
                self.assertEqual(outside, [])

    def test_colours_stand_out_in_either_scheme(self):
        """Every mark of the chart (a set's joins too) at least 3:1 against
        the plot and each band it may be drawn on; text at least 4.5:1
        against the page, the set's section's too; the legend's swatches in
        the chart's colours; every chart, the set's too, on the same plot."""
        colours = """
            const style = (selector, property) => {
              const element = document.querySelector(selector);
              return element ? getComputedStyle(element)[property] : null;
            };
            return {
              grounds: {plot: style('svg .plot', 'fill'), target: style('svg .target-band', 'fill'),
                        outside: style('svg .outside', 'fill'),
                        range: style('svg .range-band', 'fill'), momentary: style('svg .momentary-band', 'fill'),
                        shortTerm: style('svg .short-term-band', 'fill')},
              marks: {momentary: style('svg .momentary', 'stroke'), shortTerm: style('svg .short-term', 'stroke'),
                      momentaryBand: style('svg .momentary-band', 'stroke'),
                      shortTermBand: style('svg .short-term-band', 'stroke'),
                      integrated: style('svg .integrated', 'stroke'), target: style('svg .target-edge', 'stroke'),
                      range: style('svg .range-edge', 'stroke'), peak: style('svg .peak-marks rect', 'fill'),
                      grid: style('svg .level-tick', 'stroke'), frame: style('svg .frame', 'stroke'),
                      limit: style('svg .short-term-limit', 'stroke'),
                      join: style('svg .join', 'stroke'), rangeLimit: style('svg .range-limit', 'stroke'),
                      timecode: style('svg .timecode-label', 'fill'), text: style('svg text', 'fill')},
              legend: {momentary: style('.legend .momentary', 'borderTopColor'),
                       shortTerm: style('.legend .short-term', 'borderTopColor'),
                       integrated: style('.legend .integrated', 'borderTopColor'),
                       target: style('.legend .target', 'borderTopColor'),
                       limit: style('.legend .short-term-limit', 'borderTopColor'),
                       peak: style('.legend .peak-marks', 'backgroundColor'),
                       join: style('.legend .join', 'borderLeftColor'),
                       rangeLimit: style('.legend .outside', 'borderLeftColor')},
              page: style('body', 'backgroundColor'),
              plots: [...new Set([...document.querySelectorAll('svg .plot')].map(e => getComputedStyle(e).fill))],
              text: [...new Set([...document.querySelectorAll(
                        'body, .path, .about, .ordinal, .legend, dt, footer, .outcome, .banner, .criteria .mark, ' +
                        '.failing .kind, .failing .why, .left-out, .members td, .members th, .note, ' +
                        '.programme, .tracks td, .tracks caption, .tracks tr.unmeasured td')]
                        .map(e => getComputedStyle(e).color))],
            };"""
        plots = {}
        for scheme in ("light", "dark"):
            with self.subTest(scheme=scheme):
                self.open(self.deliveries, 1400, scheme=scheme)
                found = self.script(colours)
                for name, value in list(found["grounds"].items()) + list(found["marks"].items()):
                    self.assertIsNotNone(value, name)
                grounds = {name: rgb(value) for name, value in found["grounds"].items()}
                for mark, value in found["marks"].items():
                    for ground, colour in grounds.items():
                        self.assertGreaterEqual(contrast(rgb(value), colour), 3.0, "%s on %s" % (mark, ground))
                page = rgb(found["page"])
                for text in found["text"]:
                    self.assertGreaterEqual(contrast(rgb(text), page), 4.5, text)
                for name, value in found["legend"].items():
                    self.assertEqual(rgb(value), rgb(found["marks"][name]), "the legend's %s" % name)
                self.assertEqual(found["plots"], [found["grounds"]["plot"]], "one plot colour for every chart")
                plots[scheme] = grounds["plot"]
                self.assertGreaterEqual(contrast(grounds["plot"], page), 1.0)
        self.assertLess(relative_luminance(plots["dark"]), 0.05, "no white box in the dark")
        self.assertGreater(relative_luminance(plots["light"]), 0.8)

    def test_two_hours_show_the_target_along_the_whole_axis(self):
        """A programme of two hours swinging across the target: in the
        drawing as shown, every column of the plot holds pixels of the
        target band's edge colour at its edges."""
        from PIL import Image
        import io
        self.open(self.two_hours, 1400, height=1200)
        self.assertLess(self.two_hours.stat().st_size, 1 << 20, "the page stays under 1 MB")
        svg = self.browser.find_element("css selector", "svg.timeline")
        geometry = self.script("""
            const svg = arguments[0].getBoundingClientRect();
            const plot = arguments[0].querySelector('.plot').getBoundingClientRect();
            const band = arguments[0].querySelector('.target-band').getBoundingClientRect();
            return {left: plot.left - svg.left, right: plot.right - svg.left,
                    top: band.top - svg.top, bottom: band.bottom - svg.top,
                    edge: getComputedStyle(arguments[0].querySelector('.target-edge')).stroke,
                    covered: arguments[0].querySelectorAll('.momentary-band, .short-term-band').length};""", svg)
        self.assertEqual(geometry["covered"], 2, "two hours are drawn as bands")
        image = Image.open(io.BytesIO(svg.screenshot_as_png)).convert("RGB")
        edge = rgb(geometry["edge"])
        near = lambda pixel: sum(abs(a - b) for a, b in zip(pixel, edge)) <= 60
        rows = [y for y in range(int(geometry["top"]) - 2, int(geometry["bottom"]) + 3) if 0 <= y < image.height]
        missing = [x for x in range(int(geometry["left"]) + 3, int(geometry["right"]) - 3)
                   if not any(near(image.getpixel((x, y))) for y in rows)]
        self.assertEqual(missing, [], "columns without the target's edge")
        # And the programme does show where it leaves the target: the
        # curves' bands reach above and below it.
        levels = self.script("""
            const band = arguments[0].querySelector('.target-band').getBBox();
            const box = arguments[0].querySelector('.momentary-band').getBBox();
            return [box.y, box.y + box.height, band.y, band.y + band.height];""", svg)
        self.assertLess(levels[0], levels[2])
        self.assertGreater(levels[1], levels[3])

    def test_print_keeps_each_heading_with_its_chart(self):
        """Printed to PDF (A4): each file's and set's heading on the same
        page as its chart and legend; the overs' times are in the text, the
        set's on its own axis; a long name in the set's figures is whole."""
        self.open(self.deliveries, 1400, media="print")
        pdf = self.print_pdf("report.pdf")
        text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, check=True,
                              timeout=TIMEOUT).stdout.decode()
        pages = text.split("\f")
        sections = self.script("""
            return [...document.querySelectorAll('section.file, section.set')].map(s => [
              s.querySelector('.ordinal').textContent, !!s.querySelector('svg')]);""")
        self.assertGreater(len(sections), 3)
        self.assertIn(["Set 1 of 1", True], sections)
        self.assertGreater(len([p for p in pages if p.strip()]), 2, "the report takes several pages")
        for ordinal, charted in sections:
            with self.subTest(section=ordinal):
                holding = [i for i, page in enumerate(pages) if ordinal in page]
                self.assertEqual(len(holding), 1, ordinal)
                after = pages[holding[0]].split(ordinal, 1)[1]
                if charted:
                    self.assertIn("momentary (400 ms)", after, "the chart and its legend follow on its page")
        # Nothing is cut at the margin: the set's page names the file of its
        # loudest true peak whole (its lines joined).
        longest = max(self.script("return [...document.querySelectorAll('.summary td.name')]"
                                  ".map(e => e.textContent);"), key=len)
        [set_page] = [page for page in pages if "Set 1 of 1" in page]
        self.assertTrue("in" + longest in "".join(set_page.split()), "the name whole on the set's page")
        # Every over is listed on paper, row after row, under its table's
        # caption, the runs of hundreds too.
        tables = self.script("""
            return [...document.querySelectorAll('table.overs')].map(t => [t.caption.textContent,
              [...t.tBodies[0].rows].map(r => [...r.cells].map(c => c.textContent).join(' '))]);""")
        self.assertIn(28, [len(rows) for _, rows in tables])
        self.assertIn("240 true-peak overs above \u22121.0 dBTP, in 4 runs", " ".join(c for c, _ in tables))
        laid_out = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, check=True,
                                  timeout=TIMEOUT).stdout.decode()
        words, at = " ".join(laid_out.split()), 0
        for caption, rows in tables:
            at = words.find(caption, at)
            self.assertGreaterEqual(at, 0, caption)
            for row in rows:
                at = words.find(row, at)
                self.assertGreaterEqual(at, 0, "%s: %s" % (caption, row))
        self.assertIn("00:12.0", text)
        self.assertIn("00:12.1", text, "the over in the last step cut short is listed")
        self.assertIn("1 true-peak over above", text)
        self.assertIn("08:52.0", text, "the set's over of the fourth file, at 00:40.0 of it")

    def test_print_keeps_the_overs_heading_with_its_rows(self):
        """A table of overs alone on the page, pushed down 8 px at a time
        past the foot of the first page: its caption and its head are
        always printed on the page of its first row."""
        self.open(self.deliveries, 1400, media="print")
        first = self.script("""
            const table = [...document.querySelectorAll('table.overs')].find(t => t.tHead.rows[0].cells.length == 4);
            const spacer = document.createElement('div');
            document.body.replaceChildren(spacer, table);
            return table.tBodies[0].rows[0].cells[0].textContent;""")
        for height in range(0, 1040, 8):
            self.script("document.body.firstChild.style.height = arguments[0] + 'px';", height)
            pdf = self.print_pdf("overs.pdf")
            pages = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, check=True,
                                   timeout=TIMEOUT).stdout.decode().split("\f")
            with self.subTest(height=height):
                self.assertEqual([i for i, page in enumerate(pages) if "true-peak overs" in page],
                                 [i for i, page in enumerate(pages) if first in page])

    def test_print_is_light_from_a_dark_browser(self):
        """Printed from a browser in the dark scheme, with background
        graphics and without: every word of every page, the chart's too,
        stands on a light ground in ink at least 4.5:1 against it, as the
        pages are drawn (by pdftoppm, at 150 dpi)."""
        from PIL import Image
        dpi = 150
        self.open(self.deliveries, 1400, scheme="dark", media="print")
        for background in (True, False):
            with self.subTest(background=background):
                pdf = self.print_pdf("dark-%s.pdf" % background, background)
                boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, check=True,
                                       timeout=TIMEOUT).stdout.decode().split("<page ")[1:]
                prefix = self.dir / ("dark-%s" % background)
                subprocess.run(["pdftoppm", "-r", str(dpi), "-png", pdf, prefix], check=True, timeout=TIMEOUT)
                drawn = sorted(self.dir.glob(prefix.name + "-*.png"))
                self.assertEqual(len(drawn), len(boxes))
                self.assertGreater(len(drawn), 2)
                words = 0
                for number, (page, png) in enumerate(zip(boxes, drawn), 1):
                    image = Image.open(png).convert("RGB")
                    paper = max(image.getcolors(image.width * image.height))[1]
                    self.assertGreater(relative_luminance(paper), 0.9, "page %d is light" % number)
                    for box in re.finditer(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">'
                                           r'([^<]*)<', page):
                        left, top, right, bottom = (float(v) * dpi / 72 for v in box.groups()[:4])
                        word = image.crop((int(left), int(top), int(right) + 1, int(bottom) + 1))
                        colours = word.getcolors(word.width * word.height)
                        ground = max(colours)[1]
                        ink = max((colour for _, colour in colours), key=lambda colour: contrast(colour, ground))
                        where = "%r on page %d" % (box.group(5), number)
                        self.assertGreater(relative_luminance(ground), 0.8, "a light ground under " + where)
                        self.assertGreaterEqual(contrast(ink, ground), 4.5, "dark ink for " + where)
                        words += 1
                self.assertGreater(words, 500)

    # What the library's rows show, in the order shown.
    ROWS = """
        return [...document.querySelectorAll('table.files tbody tr')]
          .filter(row => getComputedStyle(row).display !== 'none')
          .map(row => [row.className, row.querySelector('td.name').textContent,
                       row.querySelector('td.set').textContent,
                       row.querySelector('td.il').getAttribute('data-value')]);"""

    def library_rows(self):
        return self.script(self.ROWS)

    def test_a_library_reads_in_full_without_its_script(self):
        """1000 tracks of 100 albums: at most 10 MB; with scripts off, every
        file listed, what does not pass first, the filters at work and the
        script's controls out of sight."""
        self.assertLessEqual(self.library.stat().st_size, 10 * 1000 * 1000)
        self.browser.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        try:
            self.open(self.library, 1400)
            rows = self.library_rows()
            self.assertEqual(len(rows), 1000)
            outcomes = [row[0].split()[0] for row in rows]
            self.assertEqual(outcomes, sorted(outcomes, key=lambda outcome: outcome == "pass"))
            self.assertIn("pass", outcomes)
            self.assertFalse(self.script("return document.querySelector('p.sorting').checkVisibility();"))
            # The filters need no script: what fails its true peak alone.
            label = self.browser.find_element("css selector", "label[for=show-true_peak]")
            count = int(label.text.rsplit("(", 1)[1].rstrip(")"))
            label.click()
            failing = self.library_rows()
            self.assertEqual(len(failing), count)
            self.assertTrue(all("fails-true_peak" in row[0].split() for row in failing))
            self.browser.find_element("css selector", "label[for=show-pass]").click()
            self.assertEqual({row[0] for row in self.library_rows()}, {"pass"})
        finally:
            self.browser.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})

    def test_a_library_sorts_and_picks_a_set_with_its_script(self):
        """The page's one script runs (its policy names it) and orders the
        rows by name, by loudness or by verdict again, and shows one set."""
        from selenium.webdriver.support.ui import Select
        self.open(self.library, 1400)
        self.assertTrue(self.script("return document.querySelector('p.sorting').checkVisibility();"))
        first = self.library_rows()
        order = Select(self.browser.find_element("css selector", "select.sort"))
        order.select_by_value("name")
        by_name = self.library_rows()
        self.assertEqual([row[1] for row in by_name], sorted((row[1] for row in first), key=str.lower))
        order.select_by_value("il")
        loudness = [float(row[3]) for row in self.library_rows() if row[3]]
        self.assertEqual(loudness, sorted(loudness, reverse=True))
        self.assertEqual(self.library_rows()[-1][3], "", "what was not measured last")
        order.select_by_value("verdict")
        self.assertEqual(self.library_rows(), first)
        Select(self.browser.find_element("css selector", "select.set")).select_by_visible_text("Music/Album 007")
        shown = self.library_rows()
        self.assertEqual(len(shown), 10)
        self.assertEqual({row[2] for row in shown}, {"Music/Album 007"})

    def test_a_library_draws_timelines_within_its_budget(self):
        """What fails has its timeline, the albums' first, until they
        weigh 5 MB; the sections after say theirs was left out."""
        self.open(self.library, 1400)
        sections = self.script("""
            return [...document.querySelectorAll('section.file, section.set')].map(s => [
              s.className, !!s.querySelector('svg.timeline'), !!s.querySelector('.timeline-left-out')]);""")
        self.assertEqual(len(sections), 1100)
        failing = [(charted, left) for classes, charted, left in sections if "fail" in classes.split()]
        others = [(charted, left) for classes, charted, left in sections if "fail" not in classes.split()]
        drawn = sum(charted for charted, _ in failing)
        self.assertGreater(drawn, 50)
        self.assertEqual(failing, [(True, False)] * drawn + [(False, True)] * (len(failing) - drawn),
                         "drawn in the page's order, then each said to be left out")
        self.assertTrue(all(classes.startswith("set") for classes, _, _ in sections[:drawn]), "the albums first")
        self.assertEqual(set(others), {(False, False)}, "nothing drawn nor said for what passes")
        sizes = self.script("return [...document.querySelectorAll('svg.timeline')].map(s => s.outerHTML.length);")
        self.assertLessEqual(sum(sizes), 5 * 1024 * 1024 * 1.02)


if __name__ == "__main__":
    unittest.main()
