// The tag audit on the page: each file's gain tags beside the gains
// measured, and at the top the files whose tags are stale.
#pragma once

#include "model/FileReport.h"
#include "model/ReportContents.h"
#include "model/TagAudit.h"

#include <cstddef>
#include <string>

// A list of the file's gain tags, each with its mark (✓ within 0.5 dB, ✗
// stale, – not checked) and its words, and the Opus header's gain; nothing
// where the file has none of them.
void GainTags(std::string& html, const TagAudit& audit);

// The files whose gain tags are stale, each linked to its section with its
// first stale tag; nothing where none is.
void StaleTagList(std::string& html, const ReportContents& report);

// Whether the report's file index has stale tags.
bool HasStaleTags(const ReportContents& report, std::size_t file);
