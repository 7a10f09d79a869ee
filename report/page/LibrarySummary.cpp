/*
 * Writes the summary of a large report: a table of sets, then filters and a table of files with
 * what does not pass first. The files are gone through twice, once to count failures for the
 * filters and once to write the rows. The rows carry classes and data attributes that the style
 * and the script at the end work on: filtering by outcome or criterion is done by the style alone,
 * while sorting and choosing a set need the script. Names of ids, classes and attributes must
 * therefore agree between the C++ code, the style and the script.
 */
#include "page/LibrarySummary.h"

#include "page/Anchors.h"
#include "page/FileTimes.h"
#include "page/HtmlEscape.h"
#include "page/PageParts.h"
#include "page/SummaryTable.h"
#include "text/Words.h"
#include "verdict/AuditTags.h"
#include "verdict/Judge.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The criteria a file can fail, with the words of their filters.
struct CriterionFilter {
    // Must equal Criterion::name, by which failures are counted. It also forms the filter's id
    // and, through the criterion, the row's class, both spelled out in kLibraryStyle.
    const char* name;
    const char* words;
};
constexpr std::array<CriterionFilter, 4> kCriteria = {{
    {"integrated_loudness", "integrated loudness fails"},
    {"true_peak", "true peak fails"},
    {"loudness_range", "loudness range fails"},
    {"max_short_term", "maximum short-term fails"},
}};

bool Judged(const Target& target, const CriterionFilter& criterion)
{
    const std::string name = criterion.name;
    // Range and short-term level are judged only where the target sets a limit; without one their
    // filters are left out. The other two criteria always have theirs.
    return (name != "loudness_range" || target.maxRange) && (name != "max_short_term" || target.maxShortTerm);
}

// The order of the rows: what does not pass, then what passes, each in
// the order given.
std::vector<std::size_t> FailingFirst(const std::vector<Outcome>& outcomes)
{
    std::vector<std::size_t> order;
    order.reserve(outcomes.size());
    // Two passes keep the given order within each group: Pass, Fail, NotMeasured gives 1, 2, 0.
    // Failing and unmeasured files are not separated.
    for (const bool passing : {false, true}) {
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            if ((outcomes[i] == Outcome::Pass) == passing) {
                order.push_back(i);
            }
        }
    }
    return order;
}

// A figure's cell with the number the script sorts it by (-inf below every
// other; none where the file was not measured), with a point whatever the
// locale.
std::string SortedCell(const FileReport& file, const char* cssClass, const char* label, double value,
                       bool signedLevel)
{
    std::string cell = LevelCell(file, cssClass, label, value, signedLevel);
    // Silence's -inf becomes -1e9, a number the script can compare, which sorts below any real
    // level. An unmeasured file gets an empty value, which the script reads as null and puts last.
    const std::string number = file.measured() ? Fixed(std::isfinite(value) ? value : -1e9, 1) : "";
    // The attribute goes in before the first '>', so LevelCell's text must begin with the cell's
    // opening tag.
    return cell.insert(cell.find('>'), " data-value=\"" + number + "\"");
}

void Filters(std::string& html, const ReportContents& report, const std::vector<std::size_t>& failing)
{
    const OutcomeCounts counts = CountOutcomes(report.outcomes);
    const auto filter = [&html](const std::string& id, const std::string& words, std::size_t count,
                                bool checked) {
        // The label has to follow its input directly, and the inputs have to stay siblings of the
        // table, before it: the style reaches both through + and ~.
        html += "<input type=\"radio\" name=\"show\" id=\"show-" + id + "\"" + (checked ? " checked" : "") +
                "><label for=\"show-" + id + "\">" + words + " (" + std::to_string(count) + ")</label>";
    };
    html += "<p class=\"show\">Show</p>";
    filter("all", "every file", report.outcomes.size(), true);
    // Counts overlap: a file that fails two criteria is in both of their filters and once in this
    // one.
    filter("not-passing", "not passing", counts.fail + counts.notMeasured, false);
    for (std::size_t c = 0; c < kCriteria.size(); ++c) {
        if (Judged(report.target, kCriteria[c])) {
            filter(kCriteria[c].name, kCriteria[c].words, failing[c], false);
        }
    }
    filter("not-measured", "not measured", counts.notMeasured, false);
    filter("pass", "passing", counts.pass, false);
    // Hidden until the script shows it, since ordering and choosing a set do nothing without it.
    // The option values are the keys of the script's orders.
    html +=
        "\n<p class=\"sorting\" hidden><label>Order <select class=\"sort\">"
        "<option value=\"verdict\">what does not pass first</option><option value=\"name\">name</option>";
    if (!report.sets.empty()) {
        html += "<option value=\"set\">set</option>";
    }
    html +=
        "<option value=\"il\">loudest first</option><option value=\"lra\">widest range first</option>"
        "<option value=\"tp\">highest true peak first</option></select></label>";
    if (!report.sets.empty()) {
        // The empty value stands for every set; the others are set indexes, matched against the
        // rows' data-set.
        html += " <label>Set <select class=\"set\"><option value=\"\">every set</option>";
        for (std::size_t s = 0; s < report.sets.size(); ++s) {
            html += "<option value=\"" + std::to_string(s) + "\">" + EscapeHtml(report.sets[s].name) +
                    "</option>";
        }
        html += "</select></label>";
    }
    html += "</p>\n";
}

}  // namespace

void WriteLibrarySummary(const ReportContents& report, std::ostream& out)
{
    const ReportFiles& files = *report.files;
    const Target& target = report.target;
    std::string html;
    if (!report.sets.empty()) {
        // FailingFirst takes bare outcomes, so they are drawn from the verdicts in the same order,
        // and its indexes fit sets and setVerdicts alike.
        std::vector<Outcome> outcomes;
        for (const Verdict& verdict : report.setVerdicts) {
            outcomes.push_back(verdict.outcome);
        }
        SummaryStart(html, "summary sets", "Set", target);
        for (const std::size_t s : FailingFirst(outcomes)) {
            SummaryRow(html, SetAnchor(s), EscapeHtml(report.sets[s].name), report.sets[s].programme,
                       report.setVerdicts[s]);
        }
        html += "</tbody></table>\n";
    }
    const std::vector<std::size_t> setOf = SetOfEachFile(report.sets, files.size());
    // The filters come before the table, with how many files fail each
    // criterion: counted first.
    std::vector<std::size_t> failing(kCriteria.size(), 0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Only failing files are read and judged in this pass; passing and unmeasured ones add
        // nothing to the counts.
        if (report.outcomes[i] == Outcome::Fail) {
            for (const Criterion& criterion : Judge(files.figures(i), target).criteria) {
                for (std::size_t c = 0; c < kCriteria.size(); ++c) {
                    // Adds 1 where the comparison holds and 0 where it does not.
                    failing[c] += !criterion.pass && criterion.name == kCriteria[c].name;
                }
            }
        }
    }
    const bool sets = !report.sets.empty();
    html += "<div class=\"browse\">";
    Filters(html, report, failing);
    html += "<table class=\"listing summary files\"><colgroup><col class=\"name\">";
    if (sets) {
        html += "<col class=\"set\">";
    }
    html +=
        "<col class=\"figure\"><col class=\"figure\"><col class=\"figure\"><col class=\"verdict\"></colgroup>"
        "<thead><tr><th>File</th>";
    if (sets) {
        html += "<th>Set</th>";
    }
    html +=
        "<th class=\"figure\">IL (" + target.unit +
        ")</th><th class=\"figure\">LRA (LU)</th><th class=\"figure\">MAXTP (dBTP)</th><th>Verdict</th></tr>"
        "</thead><tbody>\n";
    // Sent before the rows, which then go out one by one as their files are read.
    out << html;
    const std::vector<std::size_t> order = FailingFirst(report.outcomes);
    for (std::size_t position = 0; position < order.size(); ++position) {
        // position is the place in the table and i the file's index in the report. Anchors, sets
        // and the audit go by i; only data-order goes by position.
        const std::size_t i = order[position];
        const FileReport file = files.figures(i);
        const Verdict verdict = Judge(file, target);
        std::string row = "<tr class=\"" + OutcomeClass(verdict.outcome);
        for (const Criterion& criterion : verdict.criteria) {
            if (!criterion.pass) {
                // One class for each failed criterion, so a row can show under several filters.
                row += " fails-" + criterion.name;
            }
        }
        // data-order lets the script return to this first order, and data-file gives it the
        // report's order within a set.
        row += "\" data-order=\"" + std::to_string(position) + "\" data-file=\"" + std::to_string(i) + "\"";
        // An index that is not below the number of sets means that the file is in none. Such a row
        // has no data-set, so choosing any set hides it.
        const bool inSet = setOf[i] < report.sets.size();
        if (inSet) {
            row += " data-set=\"" + std::to_string(setOf[i]) + "\"";
        }
        row += "><td class=\"name\"><a href=\"#" + FileAnchor(i) + "\">" + RowName(file) + "</a>" +
               RowNotes(file, AuditFile(file, i, report.sets, setOf).stale()) + "</td>";
        if (sets) {
            // The cell is written even when empty, to keep the later columns under their headings.
            row += "<td class=\"set\" data-label=\"Set\">" +
                   (inSet ? EscapeHtml(report.sets[setOf[i]].name) : std::string()) + "</td>";
        }
        row += SortedCell(file, "il", "IL", file.integrated, true) +
               SortedCell(file, "lra", "LRA", file.range, false) +
               SortedCell(file, "tp", "MAXTP", static_cast<double>(file.maxTruePeak), true) +
               "<td class=\"verdict\">" + ShortVerdict(verdict) + "</td></tr>\n";
        out << row;
    }
    out << "</tbody></table></div>\n";
}

// Sections off screen are not laid out until needed, with 420px held as a first guess at their
// height; printing turns this off. The radio buttons are made transparent, not removed, so that
// the keyboard still reaches them. The row rules also apply in print, so a printed table shows
// just the rows chosen.
const char kLibraryStyle[] = R"css(
body.library section.file, body.library section.set { content-visibility: auto; contain-intrinsic-size: auto 420px; }
.browse { margin: 14px 0; }
.browse .show { margin: 0 0 4px; color: var(--muted); font-size: 13px; }
.browse input { position: absolute; opacity: 0; width: 1px; height: 1px; }
.browse label { display: inline-block; margin: 0 6px 6px 0; padding: 2px 10px; font-size: 14px;
  border: 1px solid var(--rule); border-radius: 14px; cursor: pointer; }
.browse input:checked + label { border-color: var(--ink); background: var(--ink); color: var(--page); }
.browse input:focus-visible + label { outline: 2px solid var(--link); outline-offset: 2px; }
.sorting { font-size: 14px; margin: 4px 0; }
.sorting label { border: 0; padding: 0; margin-right: 14px; cursor: auto; }
.files col.set { width: 11em; }
.files td.set { overflow-wrap: anywhere; }
#show-not-passing:checked ~ table tbody tr.pass,
#show-pass:checked ~ table tbody tr:not(.pass),
#show-not-measured:checked ~ table tbody tr:not(.not-measured),
#show-integrated_loudness:checked ~ table tbody tr:not(.fails-integrated_loudness),
#show-true_peak:checked ~ table tbody tr:not(.fails-true_peak),
#show-loudness_range:checked ~ table tbody tr:not(.fails-loudness_range),
#show-max_short_term:checked ~ table tbody tr:not(.fails-max_short_term),
.files tr.other-set { display: none; }
@media print {
  body.library section.file, body.library section.set { content-visibility: visible; }
  .browse input, .browse label, .browse .show, .sorting { display: none; }
}
)css";

// Sorts by moving the existing rows, as appendChild takes a row from its old place. Figures go
// from high to low: for -23 and -14, y - x is 9, so -14 comes first. Equal figures fall back on
// the verdict order, and missing ones go last. The set choice works through a class of its own, so
// it combines with the radio filters: a row shows only if both let it.
const char kLibraryScript[] = R"js((function () {
  var table = document.querySelector("table.files");
  var bar = document.querySelector("p.sorting");
  if (!table || !bar) return;
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  function value(row, cell) {
    var found = row.querySelector("td." + cell);
    var text = found ? found.getAttribute("data-value") : null;
    return text === null || text === "" ? null : Number(text);
  }
  function text(row, cell) {
    var found = row.querySelector("td." + cell);
    return found ? found.textContent : "";
  }
  var orders = {
    verdict: function (a, b) { return a.dataset.order - b.dataset.order; },
    name: function (a, b) { return text(a, "name").localeCompare(text(b, "name")) || orders.verdict(a, b); },
    set: function (a, b) { return text(a, "set").localeCompare(text(b, "set")) || a.dataset.file - b.dataset.file; }
  };
  ["il", "lra", "tp"].forEach(function (cell) {
    orders[cell] = function (a, b) {
      var x = value(a, cell), y = value(b, cell);
      if (x === y) return orders.verdict(a, b);
      if (x === null) return 1;
      if (y === null) return -1;
      return y - x;
    };
  });
  var sort = bar.querySelector("select.sort");
  sort.addEventListener("change", function () {
    rows.sort(orders[sort.value]);
    rows.forEach(function (row) { body.appendChild(row); });
  });
  var set = bar.querySelector("select.set");
  if (set) {
    set.addEventListener("change", function () {
      rows.forEach(function (row) {
        row.classList.toggle("other-set", set.value !== "" && row.dataset.set !== set.value);
      });
    });
  }
  bar.hidden = false;
})();
)js";

// The browser compares this with a hash of the exact text between the script tags, so any change
// to kLibraryScript, even to its spaces or line ends, needs a new value here, or the script will
// not run.
const char kLibraryScriptHash[] = "sha256-Pb9rjO4Et9gBNaaq9kKokBPg5oS4HicC1TiI48pdjJA=";
