/*
 * Routes a reserved first word to its handler: script writing goes straight to completionCommand,
 * while both request words share one path that checks the shell name, then reads and splits the
 * input, then picks the bash or the word-list answer. No state is kept between calls. A wrong
 * shell or word comes back as an Outcome with a message and exit status 1.
 */
#include "completion.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "completion_bash_answer.h"
#include "completion_command.h"
#include "completion_words_answer.h"
#include "file_names.h"
#include "options.h"
#include "outcome.h"

namespace {

struct WordsForm {
  std::string_view shell;
  WordsShell kind;
};

// bash has no entry because it is answered from its raw line; the error text in request() repeats
// these names by hand.
constexpr WordsForm kWordsForms[] = {
    {"zsh", WordsShell::Zsh},
    {"fish", WordsShell::Fish},
    {"powershell", WordsShell::PowerShell},
};

// The request's fields, each NUL-terminated; what follows the last NUL is no field.
std::vector<std::string> requestFields(const std::string &input) {
  std::vector<std::string> fields;
  // Empty fields are kept, since readers go by position: "a\0\0b" gives "a" and "", and drops "b".
  for (std::size_t at = 0, end = 0; (end = input.find('\0', at)) != std::string::npos;
       at = end + 1) {
    fields.push_back(input.substr(at, end - at));
  }
  return fields;
}

Outcome request(const std::vector<std::string> &rest, bool withDescriptions,
                const std::function<std::string()> &readRequest, const FileNameQueries &files) {
  // No argument, or more than one, becomes "", which matches no shell and so ends in the error
  // below.
  const std::string_view shell = rest.size() == 1 ? std::string_view(rest.front()) : "";
  const auto words = std::ranges::find(kWordsForms, shell, &WordsForm::shell);
  if (shell != "bash" && words == std::end(kWordsForms)) {
    Outcome outcome;
    outcome.standardError =
        "Error: a completion request names one shell: bash, zsh, fish or powershell\n";
    outcome.exitStatus = 1;
    return outcome;
  }
  const std::vector<std::string> fields = requestFields(readRequest());
  if (shell == "bash") {
    return bashLineAnswer(lineRequestFrom(fields), withDescriptions, files);
  }
  // `words` can be the table's end only for bash, which has returned by now.
  return wordsAnswer(words->kind, fields, withDescriptions, files);
}

} // namespace

Outcome runReservedCommand(std::string_view word, const std::vector<std::string> &rest,
                           const std::function<std::string()> &readRequest,
                           const FileNameQueries &files) {
  if (word == kCompletionWord) {
    return completionCommand(rest);
  }
  if (word == kRequestWord || word == kRequestNoDescWord) {
    return request(rest, word == kRequestWord, readRequest, files);
  }
  Outcome outcome;
  outcome.standardError = "Error: not a reserved word: " + std::string(word) + "\n";
  outcome.exitStatus = 1;
  return outcome;
}
