/*
 * Tests the log writer against a temporary folder. Each fixture installs TestFolder as the
 * Windows-folder lookup, so the log lands in the fixture's fresh folder. The tests read the file
 * back and XOR every byte with kLogMask before comparing text. They cover masking, CRLF line ends,
 * appending across log objects, silent failure when no folder is usable with a retry on the next
 * write, and the default lookup through the machine folder. g_folder is the state the lookup
 * shares with the tests, so changing it in a test redirects the next open.
 */
#include "foundation/logfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "test_support.h"
#include "win_testing_system.h"

using namespace foundation_test;

namespace {

std::string g_folder;  // the folder the test's Windows-folder function answers

// Follows the size-query convention. An empty folder answers 0, meaning no folder. A buffer too
// small for the text plus its NUL answers the size needed: a 10-character path with size 8 gives
// 11. Otherwise it copies the text with its terminator and answers the length without it, 10.
uint32_t TestFolder(char* buffer, uint32_t size) {
  if (g_folder.empty()) return 0;
  if (g_folder.size() + 1 > size) return static_cast<uint32_t>(g_folder.size() + 1);
  std::memcpy(buffer, g_folder.c_str(), g_folder.size() + 1);
  return static_cast<uint32_t>(g_folder.size());
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the CR LF pairs as written, and a missing file reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Unmasked(std::string bytes) {
  // XOR is its own inverse, so masking the stored bytes again gives back the written text, bytes
  // above 0x7F such as \xE9 included.
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ kLogMask);
  return bytes;
}

class LogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder is set before the lookup is installed, and the previous lookup is kept so that
    // TearDown can put it back for later tests.
    g_folder = m_temp.Path();
    m_previous = SetWindowsFolderFunction(TestFolder);
  }
  void TearDown() override { SetWindowsFolderFunction(m_previous); }
  std::string LogPath() const { return m_temp.Path() + "/Quorvex.log"; }

  TempFolder m_temp;
  WindowsFolderFunction m_previous = nullptr;
};

TEST_F(LogFileTest, LinesAreMaskedEndWithCrLfAndAppendAfterAReopen) {
  {
    CLogFile log;
    log.Write("XSCHART: toolbar switch failed");
    log.Write("second \xE9 line");
    std::string raw = ReadFile(LogPath());  // flushed after each line
    // The first byte is checked raw to show the file does not hold the plain text.
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 'X' ^ kLogMask);
    EXPECT_EQ(Unmasked(raw), "XSCHART: toolbar switch failed\r\nsecond \xE9 line\r\n");
  }
  // A log left from an earlier run is extended, not replaced.
  CLogFile later;
  later.Write("third");
  later.Close();
  EXPECT_EQ(Unmasked(ReadFile(LogPath())), "XSCHART: toolbar switch failed\r\nsecond \xE9 line\r\nthird\r\n");
}

TEST_F(LogFileTest, FailuresAreSilentAndTheNextLineTriesAgain) {
  CLogFile log;
  g_folder.clear();  // no Windows folder
  log.Write("dropped");
  EXPECT_FALSE(log.IsOpen());
  g_folder = m_temp.Path() + "/missing-subfolder";  // cannot be created
  log.Write("dropped too");
  EXPECT_FALSE(log.IsOpen());
  g_folder = m_temp.Path();
  log.Write("kept");
  EXPECT_TRUE(log.IsOpen());
  log.Close();
  EXPECT_EQ(Unmasked(ReadFile(LogPath())), "kept\r\n");
}

// By default the log lies in the Windows directory of the machine folder.
TEST_F(LogFileTest, DefaultFolderIsTheWindowsDirectory) {
  // Null brings back the default lookup; TearDown still restores m_previous afterwards.
  SetWindowsFolderFunction(nullptr);
  qvwin::SetMachineFolder(m_temp.Path());
  std::string windows;
  ASSERT_TRUE(qvwin::HostPath("C:\\WINDOWS", &windows));
  char folder[512];
  EXPECT_EQ(GetLogFolder(folder, sizeof folder), windows.size());
  EXPECT_EQ(std::string(folder), windows);
  EXPECT_EQ(GetLogFolder(folder, 2), windows.size() + 1);  // too small: the size needed
  {
    CLogFile log;
    log.Write("machine");
  }
  EXPECT_EQ(Unmasked(ReadFile(windows + "/Quorvex.log")), "machine\r\n");
  // Clears the machine folder again so later tests are not sent there.
  qvwin::SetMachineFolder("");
}

}  // namespace
