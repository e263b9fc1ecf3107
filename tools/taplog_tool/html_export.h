// export --format html: the catalogue's live records as one web page
// (html_page.h) on out, in title order, with the statistics of the
// category, rating and origin names of "<base>.CFG".
#pragma once

#include <cstdio>
#include <string>

namespace taplog::tool {

// Exit status: 0, or 2 with a message on err.
int RunHtmlExport(const std::string& baseName, std::FILE* out, std::FILE* err);

}  // namespace taplog::tool
