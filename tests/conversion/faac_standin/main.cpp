// A stand-in for the faac encoder in tests. It records its arguments into "<output>.args"
// (each argument followed by a NUL byte; for the hidden ".<output>.vtpart-..." name a run
// writes into, beside the final output's name) and stores what it reads from standard input in the
// file named after "-o", unchanged. With FAAC_STANDIN_FAIL set to a text that the output name
// contains, it fails on that file: FAAC_STANDIN_FAIL_MODE "early" exits at once with status 3
// (the writer's pipe breaks), anything else reads everything and then exits with status 4.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::string output;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-o") == 0) output = argv[i + 1];
  if (output.empty()) {
    std::fputs("faac stand-in: no -o given\n", stderr);
    return 2;
  }

  std::string named = output;
  const std::size_t slash = named.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t marker = named.rfind(".vtpart-");
  if (marker != std::string::npos && marker > base + 1 && named[base] == '.')
    named = named.substr(0, base) + named.substr(base + 1, marker - base - 1);
  if (std::FILE* args = std::fopen((named + ".args").c_str(), "wb")) {
    for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, args);
    std::fclose(args);
  }

  const char* failOn = std::getenv("FAAC_STANDIN_FAIL");
  const bool fail = failOn != nullptr && *failOn != '\0' && output.find(failOn) != std::string::npos;
  const char* mode = std::getenv("FAAC_STANDIN_FAIL_MODE");
  if (fail && mode != nullptr && std::strcmp(mode, "early") == 0) {
    std::fputs("faac stand-in: failing early as asked\n", stderr);
    return 3;
  }

  std::FILE* out = std::fopen(output.c_str(), "wb");
  if (out == nullptr) {
    std::perror(output.c_str());
    return 2;
  }
  std::vector<char> buffer(1 << 16);
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0) std::fwrite(buffer.data(), 1, n, out);
  std::fclose(out);
  if (fail) {
    std::fputs("faac stand-in: failing as asked\n", stderr);
    return 4;
  }
  return 0;
}
