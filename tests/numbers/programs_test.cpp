// The mersenne and perfect programs as a user runs them: arguments, usage messages,
// exit codes, what reaches standard output and standard error.
#include <glib.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the mersenne and perfect programs as child processes and compares exit status, standard
// output and standard error with what a user should see. The tests go through run(), which gathers
// all three in a Result; lines() then splits the error output so that timing reports can be
// counted. A status of -1 means that the program did not start or did not exit normally.
struct Result {
  std::string out, err;
  int status = -1;
};

// Takes the arguments by value because the spawn call wants writable, null-terminated argv; the
// pointers refer into args, which must not change until the child has ended. The first argument is
// a path, as PATH is not searched.
Result run(std::vector<std::string> args) {
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Result r;
  gchar *out = nullptr, *err = nullptr;
  gint wait_status = 0;
  GError *error = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                    &wait_status, &error)) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return r;
  }
  r.out = out;
  r.err = err;
  g_free(out);
  g_free(err);
  // The wait status is not the exit code itself; a child ended by a signal has no exit code and
  // keeps -1.
  r.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return r;
}

// A final line feed adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(Mersenne, Verdicts) {
  const struct {
    const char *q, *verdict;
  } cases[] = {
      {"3", "2^3-1 is prime\n"},
      {"11", "2^11-1 is composite\n"},
      {"127", "2^127-1 is prime\n"},
      {"9", "2^9-1 is composite\n"},
      {"4423", "2^4423-1 is prime\n"},
      {"4421", "2^4421-1 is composite\n"},
  };
  // Used with regex_match, so the whole line must fit the pattern; the times themselves vary and
  // are left open.
  const std::regex timing("real time: +[0-9.]+ s, run time: +[0-9.]+ s");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.q);
    Result r = run({MERSENNE_BIN, c.q});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.verdict);
    // Exactly three timing reports, one per implementation, and nothing else.
    auto reports = lines(r.err);
    ASSERT_EQ(reports.size(), 3u) << r.err;
    for (const auto &line : reports) EXPECT_TRUE(std::regex_match(line, timing)) << line;
  }
}

TEST(Mersenne, UsageErrors) {
  const std::string bad_exponent = "Usage: mersenne q  with q odd prime\n";
  const std::string bad_count = "Usage: mersenne exponent\n";
  // The messages are references to the two strings above, which must outlive the table.
  const struct {
    std::vector<std::string> args;
    const std::string &message;
  } cases[] = {
      {{"2"}, bad_exponent},   {{"1"}, bad_exponent},    {{"0"}, bad_exponent},
      {{"-5"}, bad_exponent},  {{"abc"}, bad_exponent},  {{"4"}, bad_exponent},
      {{}, bad_count},         {{"3", "5"}, bad_count},
  };
  for (const auto &c : cases) {
    std::vector<std::string> argv{MERSENNE_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
    Result r = run(argv);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
}

// The extra arguments show that perfect accepts and disregards them.
TEST(Perfect, PrintsThePerfectNumberOfTheMersennePrime) {
  Result r = run({PERFECT_BIN, "ignored", "arguments"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  // Cuts off the final line feed; the check for empty output above keeps the size from wrapping
  // below zero.
  const std::string digits = r.out.substr(0, r.out.size() - 1);
  EXPECT_EQ(digits.size(), 15632458u);
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(digits.substr(0, 8), "74620984");
  EXPECT_EQ(digits.substr(digits.size() - 2), "28");
}

}  // namespace
