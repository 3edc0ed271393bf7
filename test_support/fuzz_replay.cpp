// Stands in for libFuzzer's driver in ordinary builds: hands every file of the folders named on
// the command line, in name order, to the fuzzer's entry point once. A fuzzer fails an input by
// aborting, so a replay that returns has passed; the name printed last is the one that failed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ios>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
    return 2;
  }
  for (int index = 1; index < argc; ++index) {
    std::error_code error;
    std::vector<std::filesystem::path> inputs;
    for (const auto &entry : std::filesystem::directory_iterator(argv[index], error)) {
      if (entry.is_regular_file()) {
        inputs.push_back(entry.path());
      }
    }
    // An empty or missing folder would pass while replaying nothing.
    if (error || inputs.empty()) {
      std::fprintf(stderr, "no inputs in %s\n", argv[index]);
      return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const std::filesystem::path &input : inputs) {
      std::printf("%s\n", input.string().c_str());
      std::fflush(stdout);
      const auto size = static_cast<std::size_t>(std::filesystem::file_size(input, error));
      if (error) {
        std::fprintf(stderr, "cannot read %s\n", input.string().c_str());
        return 2;
      }
      // A block of exactly the input's size and never null, as libFuzzer hands it over.
      const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size]);
      std::ifstream file(input, std::ios::binary);
      if (!file.read(reinterpret_cast<char *>(data.get()), static_cast<std::streamsize>(size))) {
        std::fprintf(stderr, "cannot read %s\n", input.string().c_str());
        return 2;
      }
      LLVMFuzzerTestOneInput(data.get(), size);
    }
    std::printf("%zu inputs from %s passed\n", inputs.size(), argv[index]);
  }
  return 0;
}
