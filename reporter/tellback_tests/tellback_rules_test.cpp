/*
 * Unit tests for the hand-off and text rules the reporter applies, run without any process or
 * window. Hand-off reading goes through an injected VariableReader, so each test supplies its
 * variables from a map instead of the environment. ReadTellbackHandOff fills a TellbackHandOff,
 * and HasRequiredHandOff then judges it. The text tests check the small-info cut, the button
 * spinner, the fixed messages per code page and the command lines behind the links.
 */
#include "reporter/tellback_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vanto {
namespace {

VariableReader FromMap(const std::map<std::string, std::string>& variables) {
  // The map is captured by value, so the reader stays valid after the temporary map at the call
  // site is gone; an unknown name returns false and leaves value untouched.
  return [variables](const char* name, std::string* value) {
    auto it = variables.find(name);
    if (it == variables.end()) return false;
    *value = it->second;
    return true;
  };
}

TEST(TellbackHandOff, ReadsTheSevenVariables) {
  TellbackHandOff handOff = ReadTellbackHandOff(FromMap({
      {"KXTellback_SmallInfo", "C:\\T\\SML104.TMP"},
      {"KXTellback_BigInfo", "C:\\T\\DTL104.TMP"},
      {"KXTellback_DumpFile", " "},
      {"KXTellback_Title", "RazeDozo exception"},
      {"KXTellback_AttachResource", "res"},
      {"KXTellback_DisableSend", "TRUE"},
      {"KXTellback_UserInfo", "VantoRazeDozo"},
  }));
  EXPECT_EQ(handOff.smallInfoPath, "C:\\T\\SML104.TMP");
  EXPECT_EQ(handOff.bigInfoPath, "C:\\T\\DTL104.TMP");
  EXPECT_EQ(handOff.dumpPath, " ");  // no dump written: still a value
  EXPECT_EQ(handOff.title, "RazeDozo exception");
  EXPECT_EQ(handOff.attachResource, "res");
  EXPECT_TRUE(handOff.disableSend);  // "true" in any case
  EXPECT_EQ(handOff.userInfo, "VantoRazeDozo");
  EXPECT_TRUE(HasRequiredHandOff(handOff));
}

// Each of the four required names is in turn erased, set empty, set to 260 bytes and set to 259
// bytes; only the last still passes, so 259 bytes is the longest value accepted.
TEST(TellbackHandOff, MissingEmptyOrOverlongRequiredValuesStopTheReporter) {
  const std::map<std::string, std::string> complete = {
      {"KXTellback_SmallInfo", "s"}, {"KXTellback_BigInfo", "b"},
      {"KXTellback_DumpFile", "d"},  {"KXTellback_Title", "t"}};
  EXPECT_TRUE(HasRequiredHandOff(ReadTellbackHandOff(FromMap(complete))));
  for (const char* name :
       {"KXTellback_SmallInfo", "KXTellback_BigInfo", "KXTellback_DumpFile", "KXTellback_Title"}) {
    SCOPED_TRACE(name);
    auto missing = complete;
    missing.erase(name);
    EXPECT_FALSE(HasRequiredHandOff(ReadTellbackHandOff(FromMap(missing))));
    auto empty = complete;
    empty[name] = "";
    EXPECT_FALSE(HasRequiredHandOff(ReadTellbackHandOff(FromMap(empty))));
    // A value that does not fit its 260-byte buffer would be a cut (wrong) path.
    auto overlong = complete;
    overlong[name] = std::string(260, 'x');
    EXPECT_FALSE(HasRequiredHandOff(ReadTellbackHandOff(FromMap(overlong))));
    auto fits = complete;
    fits[name] = std::string(259, 'x');
    EXPECT_TRUE(HasRequiredHandOff(ReadTellbackHandOff(FromMap(fits))));
  }
}

// The optional values follow the same size rule: a value too long for its buffer is dropped
// rather than cut, and the reporter still runs without it.
TEST(TellbackHandOff, OverlongOptionalValuesAreDropped) {
  std::map<std::string, std::string> variables = {
      {"KXTellback_SmallInfo", "s"},
      {"KXTellback_BigInfo", "b"},
      {"KXTellback_DumpFile", "d"},
      {"KXTellback_Title", "t"},
      {"KXTellback_AttachResource", std::string(260, 'a')},
      {"KXTellback_UserInfo", std::string(260, 'u')},
      {"KXTellback_ExtraInfo", std::string(260, 'e')},
  };
  TellbackHandOff handOff = ReadTellbackHandOff(FromMap(variables));
  EXPECT_TRUE(HasRequiredHandOff(handOff));
  EXPECT_EQ(handOff.attachResource, "");
  EXPECT_EQ(handOff.userInfo, "");
  // The extra-info path is read by its own function, not into the hand-off, and is dropped under
  // the same rule.
  EXPECT_EQ(ReadExtraInfoPath(FromMap(variables)), "");
  variables["KXTellback_UserInfo"] = std::string(259, 'u');
  variables["KXTellback_ExtraInfo"] = std::string(259, 'e');
  // At 259 bytes the values fit and are kept whole.
  EXPECT_EQ(ReadTellbackHandOff(FromMap(variables)).userInfo.size(), 259u);
  EXPECT_EQ(ReadExtraInfoPath(FromMap(variables)).size(), 259u);
}

TEST(TellbackHandOff, DisableSendOnlyForTrue) {
  const struct {
    const char* value;
    bool disabled;
  } kCases[] = {{"true", true}, {"True", true}, {"TRUE", true}, {"false", false},
                {"", false},    {"1", false},   {"true ", false}};
  // Only the exact word true, in any letter case, disables sending; a trailing space, 1 or an
  // empty value does not.
  for (const auto& c : kCases) {
    EXPECT_EQ(ReadTellbackHandOff(FromMap({{"KXTellback_DisableSend", c.value}})).disableSend,
              c.disabled)
        << c.value;
  }
  // An absent variable leaves sending enabled.
  EXPECT_FALSE(ReadTellbackHandOff(FromMap({})).disableSend);
}

TEST(TellbackTexts, SmallInfoIsCutAt1023Bytes) {
  EXPECT_EQ(SmallInfoText("short"), "short");
  // 1023 bytes pass unchanged and 1024 lose their last byte, so 1023 is the cap; empty input stays
  // empty.
  EXPECT_EQ(SmallInfoText(std::string(1023, 'a')).size(), 1023u);
  EXPECT_EQ(SmallInfoText(std::string(1024, 'a')).size(), 1023u);
  EXPECT_EQ(SmallInfoText(""), "");
}

TEST(TellbackTexts, SpinnerTurnsThroughFourBars) {
  const char* kExpected[] = {"Send-", "Send\\", "Send|", "Send/", "Send-"};
  // Index 4 gives the same bar as index 0: the bars repeat every four steps.
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(SpinnerCaption("Send", i), kExpected[i]);
}

TEST(TellbackTexts, MessagesAndPlaceholder) {
  EXPECT_EQ(UploadFailedMessage("C:\\G\\Crash\\crash01.zip"),
            "未能成功提交, 请联系我们并将下面的文件提交, 感谢您的参与!\n\nC:\\G\\Crash\\crash01.zip");
  EXPECT_EQ(UploadSucceededMessage(1234), "发送成功!\n您提交的BUG序列号为: 1234");
  EXPECT_EQ(PlaceholderText(936), "为了更快的解决您的问题，请留下您的E-Mail或者其他联系方式");
  // Code page 950 shares the 936 placeholder, while 1258 gets the English one.
  EXPECT_EQ(PlaceholderText(950), PlaceholderText(936));
  EXPECT_EQ(PlaceholderText(1258), "Please write your email to help us!");
}

TEST(TellbackTexts, LinkCommandLines) {
  EXPECT_EQ(NotepadCommandLine("C:\\windows", "C:\\T\\DTL104.TMP"),
            "C:\\windows\\notepad.exe C:\\T\\DTL104.TMP");
  // A folder that already ends in a backslash is not given a second one.
  EXPECT_EQ(NotepadCommandLine("C:\\", "x"), "C:\\notepad.exe x");
  // The dump is opened in the debugger with -z, and .ecxr runs at start.
  EXPECT_EQ(WinDbgCommandLine("C:\\Dbg\\windbg.exe", "C:\\T\\DMP104.TMP"),
            "C:\\Dbg\\windbg.exe -z C:\\T\\DMP104.TMP -c\".ecxr\"");
}

}  // namespace
}  // namespace vanto
