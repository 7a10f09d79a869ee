// Writes the report of a few synthetic files (SyntheticReport.h) as HTML and
// JSON, for the tests that look at a report in a browser and check its JSON
// against the schema:
//   quorl_synthetic_report OUT.html OUT.json

#include "HtmlReport.h"
#include "JsonReport.h"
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
    std::vector<Verdict> verdicts;
    for (const FileReport& file : files) {
        verdicts.push_back(Judge(file, target));
    }
    const RunInfo run{"test", 1'782'000'000, "Synthetic deliveries"};
    std::ofstream(argv[1], std::ios::binary) << RenderHtml(files, verdicts, target, run);
    std::ofstream(argv[2], std::ios::binary) << RenderJson(files, verdicts, target, run);
    return 0;
}
