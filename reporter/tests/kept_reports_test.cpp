// Kept crash reports on real files: keeping, the lock between programs, sending in order and
// once, refusals, limits, and what is left behind by cuts.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing/shell_files.h"
#include "common/testing/test_files.h"
#include "reporter/kept_reports.h"

namespace vanto {
namespace {

using test_files::ReadAll;
using test_files::WriteAll;

const std::uint64_t kNow = 13350000000u;

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class KeptReports : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    m_root = std::string(temp) + "vanto_kept_" + std::to_string(::GetCurrentProcessId()) + "\\";
    test_files::ShellOperation(FO_DELETE, m_root.substr(0, m_root.size() - 1));
    ::CreateDirectoryA(m_root.c_str(), nullptr);
    m_folder = m_root + "Halvex\\VantoGame\\Lobby-0000\\Crash\\";  // made by the first keep
  }
  void TearDown() override { test_files::ShellOperation(FO_DELETE, m_root.substr(0, m_root.size() - 1)); }

  // An archive of `bytes` bytes to keep, and its fields.
  std::unique_ptr<CKeptReport> KeepOne(const std::string& name, std::uint64_t created, std::size_t bytes = 100,
                                       const KeepLimits& limits = KeepLimits()) {
    const std::string archive = m_root + name;
    WriteAll(archive, std::string(bytes, static_cast<char>('a' + created % 26)));
    KeptReport fields;
    fields.smallInfo = "access violation " + name;
    fields.attachText = "comment";
    fields.created = created;
    return CKeptReport::Keep(m_folder, archive, fields, limits);
  }

  std::vector<std::string> Files(const char* pattern = "*") { return test_files::FileNamesIn(m_folder, pattern); }

  // An uploader that records what it was given and answers from a script (-1 = refused).
  struct Server {
    std::vector<long> answers;
    std::vector<std::string> sent;  // small info of each upload
    std::vector<std::string> archives;
    KeptReportUploader Uploader() {
      return [this](const KeptReport& report, const std::string& archive) {
        sent.push_back(report.smallInfo);
        archives.push_back(ReadAll(archive));
        if (answers.empty()) return -1L;
        long answer = answers.front();
        answers.erase(answers.begin());
        return answer;
      };
    }
  };

  KeptReportPass Pass(Server& server, std::uint64_t now = kNow) {
    std::atomic<bool> stop{false};
    return SendKeptReports(m_folder, server.Uploader(), now, stop);
  }

  std::string m_root, m_folder;
};

TEST_F(KeptReports, FolderIsInTheLocalApplicationData) {
  const std::string folder = KeptReportFolder("C:\\Games\\VantoGame\\");
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.find("\\Halvex\\VantoGame\\VantoGame-"), std::string::npos) << folder;
  EXPECT_EQ(folder.substr(folder.size() - 7), "\\Crash\\");
  char appData[MAX_PATH] = "";
  ::GetEnvironmentVariableA("LOCALAPPDATA", appData, MAX_PATH);
  if (appData[0]) EXPECT_EQ(folder.find(appData), 0u) << folder;
}

TEST_F(KeptReports, RefusedThenAcceptedArrivesOnceAndTheFolderEmpties) {
  std::unique_ptr<CKeptReport> kept = KeepOne("crash05_14_04_49.zip", kNow);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Id().substr(0, 17), "crash05_14_04_49-");
  EXPECT_EQ(ReadAll(kept->ArchivePath()), std::string(100, 'a' + kNow % 26));
  // The reporter still holds it: nobody else sends it.
  Server server;
  server.answers = {1001};
  KeptReportPass pass = Pass(server);
  EXPECT_TRUE(server.sent.empty());
  kept.reset();  // the reporter ended

  server.answers = {-1};
  pass = Pass(server);
  EXPECT_TRUE(pass.stoppedAfterFailure);
  ASSERT_EQ(server.sent.size(), 1u);
  ASSERT_EQ(Files("*.report").size(), 1u);

  server.answers = {1001};
  pass = Pass(server, kNow + 10);  // the next start
  EXPECT_EQ(pass.sent, 1);
  ASSERT_EQ(server.sent.size(), 2u);
  EXPECT_EQ(server.archives[1], std::string(100, 'a' + kNow % 26));
  EXPECT_TRUE(Files().empty());

  pass = Pass(server, kNow + 20);
  EXPECT_EQ(server.sent.size(), 2u);  // never twice
}

TEST_F(KeptReports, SentOldestFirstAndAPassEndsAtTheFirstFailure) {
  ASSERT_TRUE(KeepOne("c.zip", kNow - 10));
  ASSERT_TRUE(KeepOne("a.zip", kNow - 30));
  ASSERT_TRUE(KeepOne("b.zip", kNow - 20));
  Server server;
  server.answers = {1, -1, 3};
  KeptReportPass pass = Pass(server);
  EXPECT_EQ(server.sent, (std::vector<std::string>{"access violation a.zip", "access violation b.zip"}));
  EXPECT_EQ(pass.sent, 1);
  EXPECT_TRUE(pass.stoppedAfterFailure);
  // b has now been tried once, c never: both go at the next start, b first.
  server.sent.clear();
  server.answers = {2, 3};
  pass = Pass(server, kNow + 5);
  EXPECT_EQ(server.sent, (std::vector<std::string>{"access violation b.zip", "access violation c.zip"}));
  EXPECT_TRUE(Files().empty());
}

TEST_F(KeptReports, TriedReportsWaitLongerAndAreDroppedAtLast) {
  ASSERT_TRUE(KeepOne("a.zip", kNow));
  Server server;
  std::uint64_t now = kNow;
  // Start after start, an hour apart: tries at +0, +0 h, +1 h, +25 h, +97 h.
  std::vector<std::uint64_t> triedAt;
  for (int hour = 0; hour < 24 * 10 && !Files("*.report").empty(); ++hour) {
    now = kNow + hour * 3600u;
    size_t before = server.sent.size();
    Pass(server, now);
    if (server.sent.size() > before) triedAt.push_back((now - kNow) / 3600);
    if (hour == 0) {  // a second start in the same hour tries again once only
      Pass(server, now);
      if (server.sent.size() > before + 1) triedAt.push_back(0);
    }
  }
  EXPECT_EQ(triedAt, (std::vector<std::uint64_t>{0, 0, 1, 25, 97}));
  EXPECT_TRUE(Files().empty()) << "dropped after five attempts";
}

TEST_F(KeptReports, DeliveredRecordIsNeverSentAgain) {
  std::unique_ptr<CKeptReport> kept = KeepOne("a.zip", kNow);
  ASSERT_TRUE(kept);
  // The archive will not go (held open elsewhere): the record remembers the answer.
  HANDLE hold = ::CreateFileA(kept->ArchivePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hold, INVALID_HANDLE_VALUE);
  kept->MarkDelivered(4321);
  kept.reset();
  KeptReport record;
  const std::vector<std::string> records = Files("*.report");
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(ParseKeptReport(ReadAll(m_folder + records[0]), &record));
  EXPECT_EQ(record.bugNumber, 4321);
  ::CloseHandle(hold);
  Server server;
  server.answers = {5};
  KeptReportPass pass = Pass(server);
  EXPECT_TRUE(server.sent.empty());
  EXPECT_EQ(pass.dropped, 1);
  EXPECT_TRUE(Files().empty());
}

TEST_F(KeptReports, TheFolderIsBoundedOldestFirst) {
  KeepLimits limits;
  limits.maxReports = 3;
  limits.maxBytes = 1000;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(KeepOne("r" + std::to_string(i) + ".zip", kNow + i, 100, limits));
  EXPECT_EQ(Files("*.report").size(), 3u);
  EXPECT_EQ(Files("*.zip").size(), 3u);
  // A big one pushes out all but the newest; one over the limit is not kept at all.
  ASSERT_TRUE(KeepOne("big.zip", kNow + 10, 850, limits));
  EXPECT_EQ(Files("*.report").size(), 2u);
  EXPECT_FALSE(KeepOne("huge.zip", kNow + 11, 1001, limits));
  Server server;
  server.answers = {1, 2, 3};
  Pass(server, kNow + 20);
  EXPECT_EQ(server.sent, (std::vector<std::string>{"access violation r4.zip", "access violation big.zip"}));
}

TEST_F(KeptReports, LeftoversAndBrokenRecordsAreCleanedUp) {
  ASSERT_TRUE(KeepOne("a.zip", kNow));
  ::CreateDirectoryA(m_folder.c_str(), nullptr);
  WriteAll(m_folder + "broken-1.report", "[KeptReport]\r\nFormat=1\r\n");
  WriteAll(m_folder + "broken-1.zip", "zip");
  WriteAll(m_folder + "orphan-1.zip", "zip");          // the keep was cut before its record
  WriteAll(m_folder + "x-1.report.new", "half");       // a record write was cut
  WriteAll(m_folder + "fresh-1.zip", "zip");           // a keep that may still be going on
  // The orphans are old; the fresh one is not.
  HANDLE file = ::CreateFileA((m_folder + "orphan-1.zip").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  FILETIME old{};
  ULARGE_INTEGER value;
  value.QuadPart = (kNow - 7200) * 10000000ull;
  old.dwLowDateTime = value.LowPart;
  old.dwHighDateTime = value.HighPart;
  ::SetFileTime(file, nullptr, nullptr, &old);
  ::CloseHandle(file);
  file = ::CreateFileA((m_folder + "x-1.report.new").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  ::SetFileTime(file, nullptr, nullptr, &old);
  ::CloseHandle(file);

  Server server;
  server.answers = {1};
  // The fresh file was written by the real clock, after this pass's "now".
  Pass(server, kNow + 60);
  EXPECT_EQ(server.sent.size(), 1u);
  std::vector<std::string> left = Files();
  EXPECT_EQ(left, (std::vector<std::string>{"fresh-1.zip"}));
}

}  // namespace
}  // namespace vanto
