// Rules of the kept crash reports: the record, when a report is sent again or dropped, room
// for a new one, the folder name.
#include <gtest/gtest.h>

#include <algorithm>

#include "reporter/kept_report_rules.h"

namespace vanto {
namespace {

KeptReport Sample() {
  KeptReport report;
  report.smallInfo = std::string("\t\tAccess violation\r\n@:  C:\\游戏\\VantoGame.exe\r\n=%\0end", 52);
  report.attachText = "邮箱 a=b%20 player@example.com";
  report.version = "1.0.4.8";
  report.codePage = 1258;
  report.created = 13350000000u;
  report.attempts = 2;
  report.lastAttempt = 13350003600u;
  return report;
}

void ExpectSame(const KeptReport& a, const KeptReport& b) {
  EXPECT_EQ(a.smallInfo, b.smallInfo);
  EXPECT_EQ(a.attachText, b.attachText);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.codePage, b.codePage);
  EXPECT_EQ(a.created, b.created);
  EXPECT_EQ(a.attempts, b.attempts);
  EXPECT_EQ(a.lastAttempt, b.lastAttempt);
  EXPECT_EQ(a.bugNumber, b.bugNumber);
}

TEST(KeptReportRecord, EveryByteOfTheTextsSurvives) {
  KeptReport report = Sample();
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  report.smallInfo = all + all.substr(0, 100);
  const std::string text = FormatKeptReport(report);
  // One line per field: no byte of a text breaks a line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
  KeptReport parsed;
  ASSERT_TRUE(ParseKeptReport(text, &parsed));
  ExpectSame(parsed, report);

  report.bugNumber = 1234;
  ASSERT_TRUE(ParseKeptReport(FormatKeptReport(report), &parsed));
  EXPECT_EQ(parsed.bugNumber, 1234);
}

TEST(KeptReportRecord, BrokenRecordsAreRefused) {
  const std::string good = FormatKeptReport(Sample());
  KeptReport parsed;
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string kBroken[] = {
      "",
      "[Other]\r\n",
      good.substr(0, good.size() / 2),                      // cut short
      replaced("[KeptReport]", "[keptreport]"),
      replaced("Format=1", "Format=2"),                     // a later format
      replaced("Attempts=2", "Attempts=-1"),
      replaced("Attempts=2", "Attempts=99999999999999999999"),
      replaced("Created=", "Created=x"),
      replaced("CodePage=1258", "CodePage=70000"),
      replaced("SmallInfo=", "SmallInfo=%G1"),
      replaced("SmallInfo=", "SmallInfo=%4"),
      replaced("AttachText=", "AttachText" + std::string("%41", 0)),  // no '='
      replaced("SmallInfo=", "SmallInfo=" + std::string(1100, 'x')),   // over 1023 bytes
      replaced("BugNumber=", "BugNumber=99999999999"),
      good + std::string(20000, 'x'),                       // over the record size
  };
  for (const std::string& text : kBroken) EXPECT_FALSE(ParseKeptReport(text, &parsed)) << text;
  // The first occurrence of a key counts; blank lines and LF line ends are fine.
  ASSERT_TRUE(ParseKeptReport(good + "Attempts=4\n\n", &parsed));
  EXPECT_EQ(parsed.attempts, 2);
}

TEST(KeptReportDecision, SentAgainOverDaysThenDropped) {
  const KeepLimits limits;
  const std::uint64_t hour = 3600, day = 24 * hour, t0 = 13350000000u;
  struct Case {
    int attempts;
    std::uint64_t sinceLast;
    std::uint64_t age;
    long bug;
    KeptReportAction expected;
  };
  const Case kCases[] = {
      {0, 0, 0, -1, KeptReportAction::kSend},          // the reporter ended before sending
      {1, 0, 0, -1, KeptReportAction::kSend},          // the reporter's own try failed: next start
      {2, hour - 1, hour, -1, KeptReportAction::kWait},
      {2, hour, hour, -1, KeptReportAction::kSend},
      {3, day - 1, day, -1, KeptReportAction::kWait},
      {3, day, 2 * day, -1, KeptReportAction::kSend},
      {4, 3 * day - 1, 3 * day, -1, KeptReportAction::kWait},
      {4, 3 * day, 5 * day, -1, KeptReportAction::kSend},
      {5, 10 * day, 15 * day, -1, KeptReportAction::kDrop},  // tried often enough
      {1, 0, 31 * day, -1, KeptReportAction::kDrop},         // too old
      {1, 0, 0, 0, KeptReportAction::kDrop},                 // delivered: never again
      {1, 0, 0, 77, KeptReportAction::kDrop},
  };
  for (const Case& c : kCases) {
    KeptReport report;
    report.attempts = c.attempts;
    report.created = t0;
    report.lastAttempt = t0 + c.age - c.sinceLast;
    report.bugNumber = c.bug;
    EXPECT_EQ(DecideKeptReport(report, t0 + c.age, limits), c.expected)
        << c.attempts << " attempts, " << c.sinceLast << " s since the last, age " << c.age;
  }
  // A clock set back: the report is young, and waits no longer than its schedule says.
  KeptReport report;
  report.created = t0;
  report.attempts = 2;
  report.lastAttempt = t0 + day;
  EXPECT_EQ(DecideKeptReport(report, t0 - day, limits), KeptReportAction::kSend);
}

TEST(KeptReportRoom, OldestGoFirstWithinCountAndBytes) {
  KeepLimits limits;
  limits.maxReports = 3;
  limits.maxBytes = 1000;
  std::vector<std::size_t> evict;
  // created out of order: 30, 10, 20
  const std::vector<KeptReportSize> kept = {{30, 100}, {10, 100}, {20, 100}};
  ASSERT_TRUE(ReportsToMakeRoom(kept, 100, limits, &evict));
  EXPECT_EQ(evict, (std::vector<std::size_t>{1}));  // the count: the oldest goes
  ASSERT_TRUE(ReportsToMakeRoom(kept, 850, limits, &evict));
  EXPECT_EQ(evict, (std::vector<std::size_t>{1, 2}));  // the bytes: two go
  ASSERT_TRUE(ReportsToMakeRoom({}, 1000, limits, &evict));
  EXPECT_TRUE(evict.empty());
  EXPECT_FALSE(ReportsToMakeRoom(kept, 1001, limits, &evict));  // never fits
}

TEST(KeptReportFolderName, NamedForTheProgramFolder) {
  const std::string a = KeptReportFolderName("D:\\Games\\VantoGame\\");
  EXPECT_EQ(a.substr(0, 10), "VantoGame-");
  EXPECT_EQ(a.size(), 18u);
  // The same folder however written; another folder of the same name differs.
  EXPECT_EQ(KeptReportFolderName("d:/games/vantogame"), "vantogame" + a.substr(9));
  EXPECT_NE(KeptReportFolderName("E:\\Games\\VantoGame\\").substr(10), a.substr(10));
  // Only safe characters; a Chinese name keeps its length in marks, a root gets a name.
  EXPECT_EQ(KeptReportFolderName("C:\\游戏 大厅\\").substr(0, 10), "_________-");
  EXPECT_EQ(KeptReportFolderName("C:\\").substr(0, 6), "Lobby-");
  EXPECT_EQ(KeptReportFolderName("C:\\a..\\").substr(0, 2), "a-");
  EXPECT_LE(KeptReportFolderName("C:\\" + std::string(200, 'x') + "\\").size(), 41u);
}

}  // namespace
}  // namespace vanto
