// The default browser's command line for an address.
#include <gtest/gtest.h>

#include <string>

#include "lobby/launch/browser_command.h"

using vanto::BuildBrowserCommandLine;

TEST(BrowserCommand, RegisteredCommandsBecomeCommandLines) {
  struct Case {
    const char* registered;
    const char* url;
    const char* line;
  } cases[] = {
      // Without "%1" the address follows after one blank.
      {"C:\\IE\\iexplore.exe", "http://a.example/x", "C:\\IE\\iexplore.exe http://a.example/x"},
      {"\"C:\\IE\\iexplore.exe\" -nohome", "http://a", "\"C:\\IE\\iexplore.exe\" -nohome http://a"},
      // Cut at the quoted "%1" first, else at the bare one.
      {"\"C:\\B\\b.exe\" \"%1\"", "http://a", "\"C:\\B\\b.exe\"  http://a"},
      {"C:\\B\\b.exe %1 -x", "https://a", "C:\\B\\b.exe  https://a"},
      // "-- \"%1\"": the URL after a blank, the "--" turned into one blank; an option that
      // starts with "--" stays whole (Chrome's and Edge's shell commands).
      {"\"C:\\C\\chrome.exe\" -- \"%1\"", "http://a", "\"C:\\C\\chrome.exe\"    http://a"},
      {"\"C:\\C\\chrome.exe\" --single-argument -- \"%1\"", "http://a",
       "\"C:\\C\\chrome.exe\" --single-argument    http://a"},
      {"\"C:\\E\\msedge.exe\" --single-argument %1", "http://a",
       "\"C:\\E\\msedge.exe\" --single-argument  http://a"},
      {"--x b.exe -- %1", "http://a", "--x b.exe    http://a"},
      {"\"C:\\F\\firefox.exe\" -osint -url \"%1\"", "http://a", "\"C:\\F\\firefox.exe\" -osint -url  http://a"},
      // An address holding "--" is not changed.
      {"b.exe \"%1\"", "http://a/x--y", "b.exe  http://a/x--y"},
  };
  for (const Case& c : cases) {
    std::string line;
    ASSERT_TRUE(BuildBrowserCommandLine(c.registered, c.url, &line)) << c.registered;
    EXPECT_EQ(line, c.line) << c.registered;
  }
}

TEST(BrowserCommand, OnlyWebAddressesAndNoExtraArguments) {
  std::string line;
  EXPECT_FALSE(BuildBrowserCommandLine("b.exe %1", "file:///C:/x.exe", &line));
  EXPECT_FALSE(BuildBrowserCommandLine("b.exe %1", "C:\\evil.exe", &line));
  EXPECT_FALSE(BuildBrowserCommandLine("b.exe %1", "", &line));
  EXPECT_FALSE(BuildBrowserCommandLine("b.exe %1", "http://a\r\nb", &line));
  // Blanks and quotes cannot close the address and open an argument of their own.
  ASSERT_TRUE(BuildBrowserCommandLine("b.exe \"%1\"", "HTTP://a/\" --new-window \"x y", &line));
  EXPECT_EQ(line, "b.exe  HTTP://a/%22%20--new-window%20%22x%20y");
  // The line must fit the 520-byte buffer.
  std::string longUrl = "http://a/" + std::string(600, 'x');
  EXPECT_FALSE(BuildBrowserCommandLine("b.exe", longUrl, &line));
}
