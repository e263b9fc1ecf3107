// make_sample TEXT DIRECTORY: builds the demonstration catalogue SAMPLE from
// the text file (data/sample_catalogue.txt) into DIRECTORY: SAMPLE.DBF,
// SAMPLE1.NDX, SAMPLE2.NDX, SAMPLE3.NDX and SAMPLE.CFG. A mistake in the text
// is reported with its line number and the exit status is 1, so the build
// stops.
#include <cstdio>
#include <set>
#include <string>

#include "console/base/text.h"
#include "sample/sample_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_sample TEXT DIRECTORY\n");
    return 2;
  }
  taplog::sample::SampleCatalogue sample;
  std::string error;
  if (!taplog::sample::BuildSampleCatalogue(argv[1], argv[2], sample, error)) {
    std::fprintf(stderr, "make_sample: %s\n", error.c_str());
    return 1;
  }
  std::set<std::string> tapes;
  for (const taplog::TapeRecord& record : sample.records)
    tapes.insert(taplog::Trim(record.Get(taplog::FieldId::TAPENO)));
  std::printf("make_sample: %zu recordings on %zu tapes written to %s/%s.*\n",
              sample.records.size(), tapes.size(), argv[2], taplog::sample::kSampleBaseName);
  return 0;
}
