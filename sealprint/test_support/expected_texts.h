#pragma once

#include <string>

// The texts that the program's tests expect of it, byte for byte, written once. README.md and
// sealprint.1 are held to the program's own output by documentation_test.py.

inline const std::string kExpectedUsage =
    "Usage:\n"
    "  sealprint [file] [flags]\n"
    "\n"
    "Flags:\n"
    "  -e, --exclude strings   Exclude paths from checksum calculation\n"
    "  -h, --help              help for sealprint\n"
    "      --sorted            Sort entries before calculating checksum\n";

inline const std::string kExpectedHelp =
    "Calculate SHA256 checksum of tar files\n\n" + kExpectedUsage;

// The completion command's help, which names the shells of completions/shells.tsv.
inline const std::string kExpectedCompletionHelp =
    "Write the completion script of sealprint for a shell to standard output.\n"
    "\n"
    "Usage:\n"
    "  sealprint completion bash|zsh|fish|powershell [--no-descriptions]\n"
    "\n"
    "Load the script into the running shell:\n"
    "  bash         source <(sealprint completion bash)\n"
    "               (the bash 3.2 of macOS: eval \"$(sealprint completion bash)\")\n"
    "  zsh          source <(sealprint completion zsh)   (after compinit)\n"
    "  fish         sealprint completion fish | source\n"
    "  powershell   sealprint completion powershell | Out-String | Invoke-Expression\n"
    "\n"
    "For every new shell, add that line to the shell's start-up file (~/.bashrc,\n"
    "~/.zshrc, ~/.config/fish/config.fish, $PROFILE), or save the script where the\n"
    "shell looks for completion files: bash-completion/completions/sealprint,\n"
    "_sealprint in a folder of $fpath, ~/.config/fish/completions/sealprint.fish.\n"
    "\"cmake --install\" also installs the bash, zsh and fish files, in folders that\n"
    "the build chooses; the FILES section of sealprint(1) says which and when each\n"
    "shell finds its file there.\n"
    "\n"
    "Flags:\n"
    "  -h, --help              help for completion\n"
    "      --no-descriptions   leave the candidates' descriptions out of the script\n";

// A malformed command line's standard error: the error line, the usage text, an empty line and
// the error line again.
inline std::string expectedParserError(const std::string &text) {
  const std::string line = "Error: " + text + "\n";
  return line + kExpectedUsage + "\n" + line;
}
