"""Reading quorl-report's HTML back: the summary table, each file's section,
and its timeline as a person reads it off the axes."""

from html.parser import HTMLParser

import math
import re


class ReportPage(HTMLParser):
    """summary: one dict per row of the files' table (name, il, lra, tp,
    outcome, reasons); set_summary: the same for the sets' table. sections:
    one dict per file section (id, classes, name, text, figures, svg: a list
    of (tag, attributes) of its timeline); sets: the same for each set's
    section. banner: its classes and text; failing: the links of the list of
    those that do not pass."""

    def __init__(self, html):
        super().__init__(convert_charrefs=True)
        self.summary, self.set_summary, self.sections, self.failing = [], [], [], []
        self.banner = None
        self._row = self._cell = self._section = None
        self._text = None
        self._in_svg = self._in_sets = self._in_banner = self._in_failing = False
        self.feed(html)
        self.close()
        self.sets = [s for s in self.sections if "set" in s["classes"]]
        self.sections = [s for s in self.sections if "set" not in s["classes"]]

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if tag == "table":
            self._in_sets = "sets" in classes
        elif tag == "div" and "banner" in classes:
            self.banner = {"classes": classes, "text": ""}
            self._in_banner = True
        elif tag == "nav" and "failing" in classes:
            self._in_failing = True
        elif tag == "a" and self._in_failing:
            self.failing.append(a.get("href"))
        elif tag == "tr" and self._section is None and self._row is None and classes:
            self._row = {"outcome_class": classes[0]}
        elif tag == "a" and self._row is not None and "href" not in self._row:
            self._row["href"] = a.get("href")
        elif tag == "td" and self._row is not None:
            self._cell = classes[0] if classes else "other"
            self._text = ""
        elif tag == "section":
            self._section = {"id": a.get("id"), "classes": classes, "text": "", "figures": {}, "svg": []}
        elif tag == "span" and self._section is not None and classes and classes[0] in ("il", "lra", "tp"):
            self._cell = classes[0]
            self._text = ""
        elif tag == "svg":
            self._in_svg = True
        if self._in_svg and self._section is not None:
            self._section["svg"].append((tag, a))

    def handle_endtag(self, tag):
        if tag == "td" and self._row is not None and self._cell:
            self._row.setdefault(self._cell, self._text)
            self._cell = None
        elif tag == "tr" and self._row is not None:
            if "il" in self._row:
                (self.set_summary if self._in_sets else self.summary).append(self._row)
            self._row = None
        elif tag == "span" and self._section is not None and self._cell:
            self._section["figures"][self._cell] = self._text
            self._cell = None
        elif tag == "svg":
            self._in_svg = False
        elif tag == "div":
            self._in_banner = False
        elif tag == "nav":
            self._in_failing = False
        elif tag == "section":
            self.sections.append(self._section)
            self._section = None

    def handle_data(self, data):
        if self._in_banner:
            self.banner["text"] += data
        if self._text is not None and self._cell:
            self._text += data
        if self._row is not None and self._cell == "other":
            self._row["other"] = self._row.get("other", "") + data
        if self._section is not None:
            self._section["text"] += data


def file_order(rows):
    """A summary's rows in the order of the files' sections (a library's page
    lists what does not pass first)."""
    return sorted(rows, key=lambda row: int(row["href"].rsplit("-", 1)[1]))


def scripts_allowed(html):
    """Each inline script of the page, and whether the page's content
    security policy names its hash, so that it alone may run."""
    import base64
    import hashlib
    policy = re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"', html).group(1)
    found = []
    for script in re.findall(r"<script>(.*?)</script>", html, re.S):
        digest = base64.b64encode(hashlib.sha256(script.encode()).digest()).decode()
        found.append((script, "'sha256-%s'" % digest in policy))
    return found


def number(text):
    """A level as the page writes it, with a true minus sign or not."""
    return float(text.replace("\u2212", "-"))


def page_number(text):
    """A figure of the page's tables: a level, or NaN for the dash of a file
    not measured."""
    return math.nan if text.strip() == "\u2013" else number(text)


def section_level(section, label):
    """The level the section's figure table gives after label, in LUFS."""
    match = re.search(re.escape(label) + r"\s*([\u2212+-]?(?:[\d.]+|inf)) LUFS", section["text"])
    return number(match.group(1))


class Timeline:
    """A section's SVG timeline, read back in levels."""

    def __init__(self, section):
        self.elements = section["svg"]
        ticks = [(float(a["y1"]), float(a["data-lufs"])) for tag, a in self.elements
                 if tag == "line" and a.get("class") == "level-tick"]
        assert len(ticks) >= 2, "the level axis has ticks"
        (self._y0, self._l0), (self._y1, self._l1) = ticks[0], ticks[-1]

    def level(self, y):
        return self._l0 + (y - self._y0) * (self._l1 - self._l0) / (self._y1 - self._y0)

    def element(self, css_class):
        found = [a for _, a in self.elements if a.get("class") == css_class]
        return found[0] if found else None

    def curve(self, css_class):
        points = self.element(css_class)["points"].split()
        return [tuple(map(float, p.split(","))) for p in points]

    def band(self, css_class):
        """A band's (high, low) levels."""
        rect = self.element(css_class)
        top = float(rect["y"])
        return self.level(top), self.level(top + float(rect["height"]))

    def highest(self, css_class):
        """The highest level a curve reaches: its line's, or, where the
        programme is drawn in runs, its band's."""
        points = self.curve(css_class)
        if self.element(css_class + "-band") is not None:
            band = self.element(css_class + "-band")["points"].split()
            points += [tuple(map(float, p.split(","))) for p in band]
        return self.level(min(y for _, y in points))

    def peak_marks(self):
        inside, marks = False, 0
        for tag, a in self.elements:
            if tag == "g":
                inside = a.get("class") == "peak-marks"
            elif inside and tag == "rect":
                marks += 1
        return marks
