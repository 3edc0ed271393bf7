#include "file_digest.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <ios>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "read_ahead.h"

namespace {

const std::string kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

using Checksum = std::expected<std::string, CalculationError>;

// The checksum, or the error text after "error: ", so one comparison shows either.
std::string checksumOrError(const Checksum &checksum) {
  return checksum ? *checksum : "error: " + checksum.error().text();
}

std::string digestOf(std::string_view data) {
  HexDigest digest;
  digest.update(data);
  return digest.sum();
}

std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char &byte : bytes) {
    byte = static_cast<char>(generator());
  }
  return bytes;
}

// The digest by a program that shares no code with ours: GNU's sha256sum, or on macOS, which
// may lack it, the shasum that comes with the system.
std::string independentDigest(const std::string &path) {
  std::string command = "{ if command -v sha256sum >/dev/null; then sha256sum; else shasum -a 256; "
                        "fi; } < '" +
                        path + "'";
  FILE *pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  char digest[65] = {};
  std::size_t count = pipe ? std::fread(digest, 1, 64, pipe) : 0;
  if (pipe) {
    pclose(pipe);
  }
  return std::string(digest, count);
}

void writeFile(const std::string &path, std::string_view content) {
  std::ofstream(path, std::ios::binary).write(content.data(), std::streamsize(content.size()));
}

// Opens the writing end of the FIFO at path once a reader has come, giving up
// after a few seconds, so that a calculation which fails early fails the test
// instead of hanging it. Broken pipes turn into EPIPE for the same reason.
int openWritingEnd(const char *path) {
  std::signal(SIGPIPE, SIG_IGN);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    int descriptor = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) {
      fcntl(descriptor, F_SETFL, 0);
      return descriptor;
    }
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Each test runs in a fresh directory of its own, so paths can be relative as
// a user types them.
class Calculation : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_digest_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    // Open to everyone, so an unprivileged child can reach the files below.
    ASSERT_EQ(chmod(pattern, 0755), 0);
    previousDirectory = std::filesystem::current_path();
    std::filesystem::current_path(directory);
  }
  void TearDown() override {
    std::filesystem::current_path(previousDirectory);
    std::filesystem::remove_all(directory);
  }

  std::filesystem::path directory;
  std::filesystem::path previousDirectory;
};

} // namespace

TEST(HexDigest, DigestsTheStandardExamples) {
  struct Case {
    std::string message;
    std::string digest;
  };
  const Case cases[] = {
      {"", kEmptyDigest},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(digestOf(c.message), c.digest) << "message of " << c.message.size() << " bytes";

    // The same bytes in uneven pieces, with empty pieces between them.
    HexDigest pieces;
    std::string_view rest = c.message;
    for (std::size_t size = 1; !rest.empty(); size = size * 3 + 1) {
      std::string_view piece = rest.substr(0, size);
      pieces.update(piece);
      pieces.update("");
      rest.remove_prefix(piece.size());
    }
    EXPECT_EQ(pieces.sum(), c.digest) << "message of " << c.message.size() << " bytes in pieces";
  }
}

TEST(HexDigest, SumLeavesTheRunningDigestUntouched) {
  HexDigest digest;
  EXPECT_EQ(digest.sum(), kEmptyDigest);
  EXPECT_EQ(digest.sum(), kEmptyDigest);
  digest.update("ab");
  EXPECT_EQ(digest.sum(), digestOf("ab"));
  EXPECT_EQ(digest.sum(), digestOf("ab"));
  digest.update("c");
  EXPECT_EQ(digest.sum(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(Calculation, DigestsFilesOfEverySizeByteForByte) {
  struct Case {
    std::string name;
    std::string content;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"not text.bin", std::string("\0\0\xff\xfe\xc0\xaf\xed\xa0\x80\n\r\0", 12)},
  };
  const std::size_t sizes[] = {1, kFirstReadSize - 1, kFirstReadSize, kFirstReadSize + 1,
                               3 * kFirstReadSize + 17, 5 * 1024 * 1024 + 3,
                               // round the read-ahead ring twice
                               kFirstReadSize + 2 * kRingSlotCount * kRingSlotSize + 5};
  for (std::size_t size : sizes) {
    cases.push_back({"random-" + std::to_string(size), randomBytes(size, unsigned(size))});
  }
  for (const Case &c : cases) {
    writeFile(c.name, c.content);
    const std::string expected = independentDigest(c.name);
    ASSERT_EQ(expected.size(), 64u);
    ASSERT_EQ(symlink(c.name.c_str(), "link"), 0);
    for (const std::string &path : {c.name, std::string("link")}) {
      EXPECT_EQ(checksumOrError(digestFile(path)), expected) << path;
    }
    ASSERT_EQ(unlink("link"), 0);
  }
}

TEST_F(Calculation, ReportsFailuresWithTheirCause) {
  writeFile("file.txt", "content");
  std::filesystem::create_directory("backups");
  ASSERT_EQ(symlink("nowhere", "dangling"), 0);
  ASSERT_EQ(symlink("loop", "loop"), 0);
  const std::string longName(300, 'n');

  struct Case {
    std::string path;
    std::string text;
    int errorNumber;
  };
  const Case cases[] = {
      {"missing.tar", "failed to open file: open missing.tar: no such file or directory", ENOENT},
      {"", "failed to open file: open : no such file or directory", ENOENT},
      {"./backups/../missing.tar",
       "failed to open file: open ./backups/../missing.tar: no such file or directory", ENOENT},
      {"dangling", "failed to open file: open dangling: no such file or directory", ENOENT},
      {"loop", "failed to open file: open loop: too many levels of symbolic links", ELOOP},
      {"file.txt/inner", "failed to open file: open file.txt/inner: not a directory", ENOTDIR},
      {longName, "failed to open file: open " + longName + ": file name too long", ENAMETOOLONG},
      {"backups", "failed to read file: read backups: is a directory", EISDIR},
  };
  for (const Case &c : cases) {
    const Checksum result = digestFile(c.path);
    ASSERT_FALSE(result) << c.path << " gave " << *result;
    EXPECT_EQ(result.error().text(), c.text);
    EXPECT_EQ(result.error().cause.errorNumber, c.errorNumber) << c.text;
    EXPECT_EQ(result.error().cause.path, c.path);
  }
}

TEST_F(Calculation, RefusesAnUnreadableFileAtTheOpen) {
  writeFile("data.tar", "secret");
  ASSERT_EQ(chmod("data.tar", 0), 0);

  // Root reads anything, so the calculations run in a child that gave it up
  // and report "number text" lines back through a pipe.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ends[0]);
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(2);
    }
    const Checksum result = digestFile("data.tar");
    const std::string report =
        (result ? "0 " + *result
                : std::to_string(result.error().cause.errorNumber) + " " + result.error().text()) +
        '\n';
    bool written = write(ends[1], report.data(), report.size()) == ssize_t(report.size());
    _exit(written ? 0 : 3);
  }
  close(ends[1]);
  std::string report;
  char buffer[512];
  for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, std::size_t(count));
  }
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  const std::string line =
      std::to_string(EACCES) + " failed to open file: open data.tar: permission denied\n";
  EXPECT_EQ(report, line);
}

TEST_F(Calculation, DigestsDevicesAndPipes) {
  EXPECT_EQ(checksumOrError(digestFile("/dev/null")), kEmptyDigest);

  // Many small writes, so the reader meets short reads across buffer bounds.
  const std::string content = randomBytes(3 * kFirstReadSize + 5, 7);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  std::thread writer([&] {
    int descriptor = openWritingEnd("fifo");
    for (std::size_t offset = 0; descriptor >= 0 && offset < content.size(); offset += 1000) {
      std::string_view piece = std::string_view(content).substr(offset, 1000);
      if (write(descriptor, piece.data(), piece.size()) != ssize_t(piece.size())) {
        break;
      }
    }
    close(descriptor);
  });
  const Checksum result = digestFile("fifo");
  writer.join();
  EXPECT_EQ(checksumOrError(result), digestOf(content));
}

namespace {
void ignoreSignal(int) {}
} // namespace

TEST_F(Calculation, RepeatsAnOpenAndAReadThatASignalInterrupts) {
  // Without SA_RESTART a signal makes a blocked open or read fail with EINTR.
  struct sigaction interrupting = {}, previous = {};
  interrupting.sa_handler = ignoreSignal;
  sigemptyset(&interrupting.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &interrupting, &previous), 0);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);

  const pthread_t reader = pthread_self();
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
  std::thread writer([&] {
    pause(); // the reader now waits in the open for a writer
    pthread_kill(reader, SIGUSR1);
    pause();
    int descriptor = openWritingEnd("fifo");
    bool written = write(descriptor, "first ", 6) == 6;
    pause(); // the reader now waits in a read for more
    pthread_kill(reader, SIGUSR1);
    pause();
    written = written && write(descriptor, "second", 6) == 6;
    EXPECT_TRUE(written);
    close(descriptor);
  });
  const Checksum result = digestFile("fifo");
  writer.join();
  sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_EQ(checksumOrError(result), digestOf("first second"));
}
