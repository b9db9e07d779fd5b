// kelmshore mru: the recent models lists, through the tool.
#include "tools/tool_runner.h"

#include "support/special_files.h"

#include <filesystem>

namespace kelmshore::test {
namespace {

class MruCommandsTest : public ToolTest {
 protected:
  // Builds the sentence that add prints on success. The default file is the list used without
  // --companion, and ListFile turns the name into the full path.
  std::string Recorded(const std::string& path, bool checked = false, const char* file = "veltranex.mru") const {
    return "recorded \"" + path + "\"" + (checked ? " as checked" : "") + " in \"" + ListFile(file) + "\"\n";
  }
  // Puts raw bytes in place of the list, so that a test can start from contents that add would not
  // produce. The folder has to be made first, since writing a file does not create it. A line is
  // the mark, 1 or 0, then the path, then CR LF.
  void WriteList(const std::string& bytes) const {
    std::filesystem::create_directories(ProductFolder());
    WriteFileBytes(ListFile(), bytes);
  }
};

TEST_F(MruCommandsTest, AddListCheckRemoveWorkOnTheStoredList) {
  // The rows run in order on one list, and each sees what those before it stored. Checked models
  // are listed before unchecked ones, newest first within each group: pump.dat stays above
  // valve.dat, though valve.dat was added later. Adding Pump.dat again without --checked clears
  // its mark and moves it to the lower group. For check, exit code 0 means checked; unchecked and
  // absent both give 1, told apart by the text.
  Check({
      {{"mru", "list"}, 0, Nothing(), Nothing()},
      {{"mru", "add", "/srv/models/pump.dat", "--checked"}, 0, Is(Recorded("/srv/models/pump.dat", true)), Nothing()},
      {{"mru", "add", "/srv/models/valve.dat"}, 0, Is(Recorded("/srv/models/valve.dat")), Nothing()},
      {{"mru", "add", "/srv/jobs/line 7.dat", "--checked"}, 0, Is(Recorded("/srv/jobs/line 7.dat", true)), Nothing()},
      {{"mru", "list"},
       0,
       Is("[x] /srv/jobs/line 7.dat\n[x] /srv/models/pump.dat\n[ ] /srv/models/valve.dat\n"),
       Nothing()},
      {{"mru", "check", "/SRV/models/PUMP.dat"}, 0, Is("checked\n"), Nothing()},
      {{"mru", "check", "/srv/models/valve.dat"}, 1, Is("unchecked\n"), Nothing()},
      {{"mru", "check", "/srv/models/gate.dat"}, 1, Is("not in the list\n"), Nothing()},
      // Recording an entry again moves it, in its new spelling and state.
      {{"mru", "add", "/srv/Models/Pump.dat"}, 0, Is(Recorded("/srv/Models/Pump.dat")), Nothing()},
      {{"mru", "remove", "/srv/models/valve.dat"},
       0,
       Is("removed \"/srv/models/valve.dat\" from \"" + ListFile() + "\"\n"),
       Nothing()},
      {{"mru", "remove", "/srv/models/valve.dat"},
       1,
       Nothing(),
       Is("kelmshore mru remove: \"/srv/models/valve.dat\" is not in \"" + ListFile() + "\"\n")},
      {{"mru", "list"}, 0, Is("[x] /srv/jobs/line 7.dat\n[ ] /srv/Models/Pump.dat\n"), Nothing()},
  });
  // The file keeps the order of the list, and the entry added twice is there once, in its last
  // spelling.
  EXPECT_EQ(ReadFileBytes(ListFile()), "1/srv/jobs/line 7.dat\r\n0/srv/Models/Pump.dat\r\n");
}

TEST_F(MruCommandsTest, CompanionOptionUsesTheSecondList) {
  Check({
      {{"mru", "add", "/srv/a.dat", "--companion"}, 0, Is(Recorded("/srv/a.dat", false, "lindqvart.mru")), Nothing()},
      {{"mru", "list"}, 0, Nothing(), Nothing()},
      {{"mru", "list", "--companion"}, 0, Is("[ ] /srv/a.dat\n"), Nothing()},
  });
  // Neither the add to the other list nor the plain list command created this file.
  EXPECT_FALSE(PathExists(ListFile()));
}

TEST_F(MruCommandsTest, MaxIsTheListsSize) {
  // Three entries are marked, one more than a list of 4 loads as checked (4/2=2) and exactly what
  // a list of 6 does (6/2=3). The list command does not write, so its rows all see these bytes.
  WriteList("1/a.dat\r\n1/b.dat\r\n1/c.dat\r\n0/d.dat\r\n");
  Check({
      // Half of 4 load checked: the third checked one is listed unchecked.
      {{"mru", "list", "--max", "4"},
       0,
       Is("[x] /a.dat\n[x] /b.dat\n[ ] /c.dat\n[ ] /d.dat\n"),
       Is("kelmshore mru list: \"" + ListFile() +
          "\" holds more checked models than 2; the later ones are listed unchecked\n")},
      {{"mru", "list", "--max=6"}, 0, Is("[x] /a.dat\n[x] /b.dat\n[x] /c.dat\n[ ] /d.dat\n"), Nothing()},
      {{"mru", "list", "--max", "0"}, 2, Nothing(), Has("--max takes a whole number from 1 to 2147483647, not \"0\"")},
      {{"mru", "list", "--max", "-3"}, 2, Nothing(), Has("not \"-3\"")},
      {{"mru", "list", "--max", "4x"}, 2, Nothing(), Has("not \"4x\"")},
      {{"mru", "list", "--max", "99999999999"}, 2, Nothing(), Has("not \"99999999999\"")},
      // A list of one loads no model checked, though it stores the mark.
      {{"mru", "add", "/e.dat", "--checked", "--max", "1"},
       0,
       Is(Recorded("/e.dat")),
       Has("a list of 1 entries loads no model checked, so it reads back unchecked")},
  });
  // The mark is stored although it cannot be loaded with this size (1/2=0). The add also cut the
  // list to one entry, so the four from before are gone.
  EXPECT_EQ(ReadFileBytes(ListFile()), "1/e.dat\r\n");
}

TEST_F(MruCommandsTest, PathsTheListCannotKeepAreRefusedAndNothingIsWritten) {
  // One entry to begin with, so that the last check can tell an untouched list from one that was
  // rewritten or emptied.
  WriteList("1/a.dat\r\n");
  Check({
      // A line end would smuggle a second entry into the file.
      {{"mru", "add", "/x.dat\r\n1/injected.dat"},
       2,
       Nothing(),
       Has("the path holds a control character: \"/x.dat\\x0d\\x0a1/injected.dat\"")},
      {{"mru", "add", "/x.dat\t"}, 2, Nothing(), Has("control character")},
      {{"mru", "add", "/x.dat "}, 2, Nothing(), Has("ends in a space")},
      {{"mru", "add", ""}, 2, Nothing(), Has("the path is empty")},
      {{"mru", "remove", ""}, 2, Nothing(), Has("the path is empty")},
      {{"mru", "check", ""}, 2, Nothing(), Has("the path is empty")},
  });
  EXPECT_EQ(ReadFileBytes(ListFile()), "1/a.dat\r\n");
}

TEST_F(MruCommandsTest, OnlyAddAndRemoveChangeAnything) {
  Check({
      {{"mru", "list"}, 0, Nothing(), Nothing()},
      {{"mru", "check", "/a.dat"}, 1, Is("not in the list\n"), Nothing()},
      {{"mru", "remove", "/a.dat"}, 1, Nothing(), Has("is not in")},
      {{"paths"}, 0, Has("application data"), Nothing()},
  });
  // The data folder itself is absent, so the commands above did not create even an empty folder on
  // their way.
  EXPECT_FALSE(PathExists(m_dataHome));
}

TEST_F(MruCommandsTest, AListThatCannotBeReadIsAnErrorNamingIt) {
  // A folder in the list's place cannot be opened as a file, even by root.
  std::filesystem::create_directories(ListFile());
  // Shared by the four commands. The two that would write must stop at the failed read too:
  // treating the list as empty would replace it with a new one.
  const std::string cannotRead = "cannot read the list \"" + ListFile() + "\"";
  Check({
      {{"mru", "list"}, 2, Nothing(), Has(cannotRead)},
      {{"mru", "check", "/a.dat"}, 2, Nothing(), Has(cannotRead)},
      {{"mru", "add", "/a.dat"}, 2, Nothing(), Has(cannotRead)},
      {{"mru", "remove", "/a.dat"}, 2, Nothing(), Has(cannotRead)},
  });
  // The folder is still there with nothing in it, so no list or temporary file was left inside.
  EXPECT_TRUE(std::filesystem::is_empty(ListFile()));
}

TEST_F(MruCommandsTest, AnUpdateThatCouldNotBeMadeIsAnError) {
  // A FIFO where the list should be opens as the list would, but the
  // library reads and replaces only a regular file, and says nothing.
  std::filesystem::create_directories(ProductFolder());
  // The folder above must exist first, as making a FIFO does not create it. The rest means nothing
  // without the FIFO, hence the ASSERT.
  ASSERT_TRUE(MakeFifo(ListFile()));
  const std::string notWritten = "could not write the list \"" + ListFile() + "\"";
  // As the library reports nothing, the exit code and the message have to come from the tool
  // finding that the entry was not stored.
  Check({{{"mru", "add", "/b.dat"}, 2, Nothing(), Has(notWritten)}});
  // The FIFO was not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(ListFile()));
}

TEST_F(MruCommandsTest, AProductFolderThatCannotBeMadeIsAnError) {
  std::filesystem::create_directories(m_dataHome + "/Quarnel");
  // A regular file now has the name of the folder that add needs, so the folder cannot be created,
  // whatever rights the user has.
  WriteFileBytes(m_dataHome + "/Quarnel/Veltrane Meridan v12", "");
  Check({{{"mru", "add", "/a.dat"}, 2, Nothing(), Has("Veltrane Meridan v12")}});
}

}  // namespace
}  // namespace kelmshore::test
