// The benchmark's baseline: starts each PROGRAM in turn the way wareroll starts a listing
// program (standard input from NUL, both output streams on pipes of the same size, standard
// output read in the same chunks while standard error is read beside it), holds everything they
// write on standard output and hands it to this program's standard output in one write at the
// end, nothing more.
//
// usage: passthrough.exe PROGRAM...
#include <algorithm>
#include <cstddef>
#include <expected>
#include <string>
#include <utility>

#include <windows.h>

#include "child_run_win.h"

int wmain(int argc, wchar_t **argv) {
  if (argc < 2) {
    return 2;
  }
  std::string output;
  for (int index = 1; index < argc; ++index) {
    std::expected<ChildRun, std::string> run = runChild(argv[index], argv[index]);
    if (!run) {
      return 4;
    }
    // Moved when it is the first, so that a single program's output is never copied here.
    if (output.empty()) {
      output = std::move(run->standardOutput);
    } else {
      output += run->standardOutput;
    }
  }
  const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  for (std::size_t done = 0; done < output.size();) {
    DWORD written = 0;
    const DWORD request = static_cast<DWORD>(std::min<std::size_t>(output.size() - done, 1u << 30));
    if (!WriteFile(standardOutput, output.data() + done, request, &written, nullptr) ||
        written == 0) {
      break;
    }
    done += written;
  }
  return 0;
}
