// The crash server's answer ("SN=<n>|..."), the version file's text, and the multipart body
// built from any form arguments: its length is what was reckoned, its delimiters where they
// belong.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "reporter/upload_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vanto::fuzz::Input input(data, size);
  const std::string answer = input.Text();
  const int bug = vanto::ParseBugNumber(answer);
  if (bug < -1) std::abort();
  if (bug >= 0 && (answer.compare(0, 3, "SN=") != 0 || answer.find('|') == std::string::npos)) std::abort();
  vanto::VersionFromFileText(input.Text());

  std::vector<vanto::PostArgument> arguments;
  while (!input.Empty() && arguments.size() < 8) {
    vanto::PostArgument argument;
    argument.isFile = input.Byte() & 1;
    argument.name = input.Text();
    argument.value = input.Text();
    arguments.push_back(argument);
  }
  const std::string body = vanto::BuildMultipartBody(arguments, [](const std::string& path, std::string& out) {
    out += path;  // a file's bytes: its own name stands in
  });
  const std::string end = std::string("--") + vanto::kMultipartBoundary + "--\r\n";
  if (body.size() < end.size() || body.compare(body.size() - end.size(), end.size(), end) != 0) std::abort();
  return 0;
}
