// Writes the report of a few synthetic files (SyntheticReport.h) as HTML and
// JSON, the files also as one set, for the tests that look at a report in a browser and check its JSON
// against the schema:
//   quorl_synthetic_report OUT.html OUT.json

#include "HtmlReport.h"
#include "JsonReport.h"
#include "SetMeasurement.h"
#include "SyntheticReport.h"
#include "RunInfo.h"
#include "Target.h"
#include "Verdict.h"

#include <fstream>
#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::cerr << "usage: quorl_synthetic_report OUT.html OUT.json\n";
        return 2;
    }
    const Target target = EbuTarget();
    const std::vector<FileReport> files = {
        synthetic::Programme("takes/interview.wav", 3000, -23.2, 4.0, -3.0, 1200, -2.5),
        synthetic::Programme("takes/a<b & \"c\" 'd'.wav", 900, -20.1, 6.0, -1.2, 400, -0.3),
        synthetic::Programme("takes/night \xff\xfe.flac", 10 * 36000, -24.0, 8.0, -4.0, 250000, 0.4),
        synthetic::Unmeasurable("takes/missing.wav", Unmeasured::NoSuchFile),
    };
    ReportContents report;
    report.files = files;
    report.target = target;
    report.run = {"test", 1'782'000'000, "Synthetic deliveries"};
    for (const FileReport& file : files) {
        report.verdicts.push_back(Judge(file, target));
    }
    // The takes as one set, the missing one left out.
    report.sets = GroupSets({files[0].path, files[1].path, files[2].path, files[3].path}, SetGrouping::All);
    if (!MeasureSet(report.files, &report.sets[0])) {
        return 1;
    }
    report.setVerdicts.push_back(JudgeSet(report.sets[0], report.files, target));
    std::ofstream(argv[1], std::ios::binary) << RenderHtml(report);
    std::ofstream(argv[2], std::ios::binary) << RenderJson(report, false);
    return 0;
}
