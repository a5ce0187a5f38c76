/*
 * Drives the catalogs that stand between the file calls and the disk. Start turns switch letters
 * into a mode, OpenCatalog attaches a catalog under an id, and FileOpen, FileRead and FileClose
 * then serve files out of it or, when building, append what they read to it. CatalogImage gives
 * the expected bytes for both directions. Mode, open catalog and buffered file are shared state,
 * and a second open is refused while a file is open, so tests that start again first close the
 * file and the catalog and shut down.
 */
#include "foundation/files/catalog.h"

#include <zlib.h>

#include <cctype>
#include <cstring>

#include "foundation/file_test_fixture.h"
#include "foundation/files/buffered_file.h"
#include "foundation/files/load_file.h"
#include "foundation/byte_reader.h"
#include "foundation/text/hash.h"

namespace {

// A file as CatalogImage stores it: the bytes go in whole, the name only as the hash of its
// upper-case form.
struct CatalogFile {
  std::string name;
  std::string bytes;
};

std::uint32_t UpperHash(const std::string& name) {
  std::string up(name);
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return HashString(up.c_str());
}

// A catalog image laid out independently of the reader under test.
std::string CatalogImage(const std::vector<CatalogFile>& files) {
  // An entry is 12 bytes: hash, offset from the start of the catalog, size. For files_ the offsets
  // are kCatalogDataStart plus 0, 100, 40100 and again 40100, since Empty.dat adds nothing. Tests
  // below patch entries at these places, entry n starting at byte 12 * n.
  ByteWriter dir, data;
  std::uint32_t offset = kCatalogDataStart;
  for (const CatalogFile& f : files) {
    dir.U32(UpperHash(f.name));
    dir.U32(offset);
    dir.U32(static_cast<std::uint32_t>(f.bytes.size()));
    data.Bytes(f.bytes.data(), f.bytes.size());
    offset += static_cast<std::uint32_t>(f.bytes.size());
  }
  while (dir.Size() < kCatalogDirectoryBytes) dir.U8(0);
  std::string out(reinterpret_cast<const char*>(dir.Data().data()), dir.Size());
  // The first block of the directory is repeated ahead of the data. The offsets are right only if
  // directory and copy together fill kCatalogDataStart bytes.
  out += out.substr(0, kCatalogBlockBytes);
  out.append(reinterpret_cast<const char*>(data.Data().data()), data.Size());
  return out;
}

// Returns void because the ASSERT macros need it; a failure here does not stop the calling test.
void WriteGz(const std::string& path, const std::string& bytes) {
  gzFile gz = gzopen(path.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
  gzclose(gz);
}

class CatalogTest : public FileTest {
 protected:
  std::vector<CatalogFile> files_ = {
      {"Weaps.txt", Pattern(100, 1)}, {"Big.bin", Pattern(40000, 2)}, {"Empty.dat", ""}, {"Tail.txt", Pattern(33, 3)}};
};

}  // namespace

TEST_F(CatalogTest, BuildingAppendsEveryFileReadFromTheDisk) {
  for (const CatalogFile& f : files_) Write("data/" + f.name, f.bytes);
  Start("c");
  ASSERT_EQ(OpenCatalog(0, "built.cat", 0, 0), 1);
  // Entries are made in the order the files are opened, which must be that of files_ for the
  // images to match.
  for (const CatalogFile& f : files_) {
    BufferedFile* h = FileOpen(("data\\" + f.name).c_str(), "rb");
    ASSERT_NE(h, nullptr) << f.name;
    char first[10];
    FileRead(first, 1, sizeof first, h);  // partly read: closing reads the rest into the catalog
    FileClose(h);
  }
  EXPECT_EQ(CloseCatalog(), 0);
  // Compared after closing, when directory and data are both written. The data folder leaves no
  // trace, as CatalogImage hashes bare names.
  EXPECT_BYTES_EQ(Read("built.cat"), CatalogImage(files_));
}

TEST_F(CatalogTest, ReadingFromAPlainOrCompressedCatalogGivesTheFilesBack) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "gzip" : "plain");
    if (compressed)
      WriteGz("game.cat", CatalogImage(files_));
    else
      Write("game.cat", CatalogImage(files_));
    Start("d");
    ASSERT_EQ(OpenCatalog(0, "game.cat", 0, 0), 1);
    // Any case and any folders find the same entry; reading out of order works.
    const char* names[] = {"c:\\data\\TAIL.TXT", "weaps.txt", "x/y/Big.BIN", "EMPTY.DAT", "Big.bin"};
    // The order jumps back from the last entry to the first and later returns to Big.bin, so a
    // gzip stream must be able to go back to earlier offsets.
    const std::string expected[] = {files_[3].bytes, files_[0].bytes, files_[1].bytes, "", files_[1].bytes};
    for (int i = 0; i < 5; ++i) {
      BufferedFile* h = FileOpen(names[i], "rb");
      ASSERT_NE(h, nullptr) << names[i];
      EXPECT_EQ(FileGetSize(h), expected[i].size());
      EXPECT_BYTES_EQ(ReadAll(h), expected[i]);
      FileClose(h);
    }
    EXPECT_EQ(FileOpen("missing.txt", "rb"), nullptr);
    CloseCatalog();
    CatalogShutdown();
    std::filesystem::remove("game.cat");
  }
}

TEST_F(CatalogTest, ACompressedCatalogIsFoundUnderItsNameWithGz) {
  WriteGz("mission.dat.gz", CatalogImage(files_));
  Start("d");
  // With no name given, id 1 supplies its own path; only the .gz form is in the folder.
  ASSERT_EQ(OpenCatalog(1, nullptr, 0, 0), 1);
  EXPECT_EQ(GetCurrentCatalogId(), 1);
  EXPECT_TRUE(IsFileInCatalog("WEAPS.TXT"));
  EXPECT_FALSE(IsFileInCatalog("other.txt"));
}

TEST_F(CatalogTest, AMissingCatalogFailsAndEveryOpenFails) {
  Start("d");
  EXPECT_EQ(OpenCatalog(0, "absent.cat", 0, 0), 0);
  // Although opening failed, a catalog still counts as open, and the loose Weaps.txt written next
  // is not used in its place.
  EXPECT_TRUE(IsCatalogOpen());
  Write("Weaps.txt", "on disk only");
  EXPECT_EQ(FileOpen("Weaps.txt", "rb"), nullptr);
}

TEST_F(CatalogTest, FilesReadInDirectoryOrderAreFoundAtTheFirstComparison) {
  Write("game.cat", CatalogImage(files_));
  Start("d");
  ASSERT_EQ(OpenCatalog(0, "game.cat", 0, 0), 1);
  const CCatalog* c = GetCatalog(0);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    BufferedFile* h = FileOpen(files_[i].name.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    // lastHit is left one past the entry found, where the next search begins: after files_[0] it
    // is entry 1, which is files_[1].
    EXPECT_EQ(c->lastHit, &c->directory[i + 1]);
    FileClose(h);
  }
  // A look-up from past the last entry wraps to the first.
  BufferedFile* h = FileOpen(files_[0].name.c_str(), "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(c->lastHit, &c->directory[1]);
  FileClose(h);
}

TEST_F(CatalogTest, ANullBufferSkipsAndASecondOpenIsRefused) {
  Write("big.bin", files_[1].bytes);
  Start();
  BufferedFile* h = FileOpen("BIG.BIN", "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(FileOpen("big.bin", "rb"), nullptr);
  // A null buffer moves the position on without storing bytes.
  EXPECT_EQ(FileRead(nullptr, 1, 35000, h), 35000u);
  char four[4];
  // The answer counts items, not bytes: two items of 2 bytes.
  EXPECT_EQ(FileRead(four, 2, 2, h), 2u);
  EXPECT_EQ(std::string(four, 4), files_[1].bytes.substr(35000, 4));
  EXPECT_EQ(FileRead(four, 0, 2, h), 0u);
  // Items are whole: with 3 bytes left an item of 4 is not read.
  EXPECT_EQ(FileRead(nullptr, 1, 4993, h), 4993u);
  EXPECT_EQ(FileRead(four, 4, 1, h), 0u);
  EXPECT_EQ(FileClose(h), 0);
  EXPECT_NE(FileOpen("big.bin", "rb"), nullptr);
}

TEST_F(CatalogTest, AskingTheSizeInTheMiddleOfADiskReadDoesNotMoveIt) {
  Write("big.bin", files_[1].bytes);
  Start();
  BufferedFile* h = FileOpen("big.bin", "rb");
  ASSERT_NE(h, nullptr);
  std::string head(10, '\0');
  FileRead(head.data(), 1, 10, h);
  EXPECT_EQ(FileGetSize(h), 40000u);
  // Had the size query moved the position, the rest would not join on at byte 10.
  EXPECT_BYTES_EQ(head + ReadAll(h), files_[1].bytes);
}

TEST_F(CatalogTest, SwitchesSetTheModeAndEAfterDReadsFromTheDisk) {
  // Letters work in either case and may undo one another: e takes back the bit that d set, while
  // a, c and l together give 0x0E.
  struct Case {
    const char* switches;
    std::uint32_t mode;
  } cases[] = {{"", 0}, {"d", 0x01}, {"de", 0x00}, {"acl", 0x0E}, {"D", 0x01}};
  for (const Case& c : cases) {
    SetCatalogMode(0);
    ClearAllCommandSwitches();
    Start(c.switches);
    EXPECT_EQ(GetCatalogMode(), c.mode) << c.switches;
    CatalogShutdown();
  }
}

TEST_F(CatalogTest, SuspendingReadsFromTheDiskUntilRestored) {
  Write("game.cat", CatalogImage(files_));
  Write("Loose.txt", "loose");
  Start("d");
  ASSERT_EQ(OpenCatalog(0, "game.cat", 0, 0), 1);
  EXPECT_EQ(FileOpen("Loose.txt", "rb"), nullptr);
  SuspendCatalogs();
  // Suspending swaps the read bit for 0x10; restoring brings back the mode from before.
  EXPECT_EQ(GetCatalogMode(), 0x10u);
  BufferedFile* h = FileOpen("Loose.txt", "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ReadAll(h), "loose");
  FileClose(h);
  RestoreCatalogMode();
  EXPECT_EQ(GetCatalogMode(), 0x01u);
}

TEST_F(CatalogTest, AReopenedCatalogReadsAgainAfterItWasClosed) {
  WriteGz("game.cat", CatalogImage(files_));
  Start("d");
  ASSERT_EQ(OpenCatalog(0, "game.cat", 0, 0), 1);
  EXPECT_EQ(CloseCatalog(), 0);
  EXPECT_EQ(GetCurrentCatalogId(), -1);
  // The id alone is enough, because the path from the first opening is remembered.
  EXPECT_EQ(ReopenCatalog(0), 1);
  BufferedFile* h = FileOpen("Big.bin", "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_BYTES_EQ(ReadAll(h), files_[1].bytes);
}

TEST_F(CatalogTest, DirectoryEntriesOutsideTheCatalogAreRefused) {
  // Entry 0 points into the directory; entry 1 claims more bytes than the
  // catalog holds (a little, or gigabytes); the last file ends exactly at the
  // catalog's end and is read whole.
  struct Case {
    const char* what;
    // From the start of Big.bin to the catalog's end there are 40000 + 33 bytes, its own and those
    // of Tail.txt, so 40034 is the smallest size that is too large.
    std::uint32_t bigSize;
  } cases[] = {{"one byte too many", 40000 + 33 + 1}, {"gigabytes", 0xFFFFFF00u}};
  for (const Case& k : cases) {
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (compressed ? ", gzip" : ", plain"));
      std::string image = CatalogImage(files_);
      ByteWriter w;
      w.U32(100);
      w.U32(k.bigSize);
      // Byte 4 is the offset field of entry 0, byte 12 + 8 the size field of entry 1. The repeated
      // block behind the directory keeps the old values.
      std::memcpy(&image[4], w.Data().data(), 4);
      std::memcpy(&image[12 + 8], w.Data().data() + 4, 4);
      if (compressed)
        WriteGz("bad.cat", image);
      else
        Write("bad.cat", image);
      Start("d");
      // Opening still succeeds, because a bad entry is turned down when its file is asked for, not
      // when the catalog is opened.
      ASSERT_EQ(OpenCatalog(0, "bad.cat", 0, 0), 1);
      EXPECT_EQ(FileOpen("Weaps.txt", "rb"), nullptr);
      EXPECT_EQ(FileOpen("Big.bin", "rb"), nullptr);
      // Loading it whole answers an error instead of asking for the size claimed.
      char* data = nullptr;
      std::uint32_t size = 0;
      EXPECT_EQ(LoadFile("Big.bin", &data, &size, nullptr, 0), 0);
      EXPECT_EQ(data, nullptr);
      BufferedFile* h = FileOpen("Tail.txt", "rb");
      ASSERT_NE(h, nullptr);
      EXPECT_BYTES_EQ(ReadAll(h), files_[3].bytes);
      FileClose(h);
      CloseCatalog();
      CatalogShutdown();
    }
  }
}

TEST_F(CatalogTest, AGzipTrailerThatMisstatesTheLengthNeitherLosesFilesNorOverreads) {
  // A catalog compressed as two gzip members: the file's trailer states only
  // the second member's length, yet every entry lies inside the whole stream.
  // A single member whose trailer states more than the stream holds: an entry
  // past the real end is not read beyond it, and loading it whole fails.
  const std::string image = CatalogImage(files_);
  auto Gz = [](const std::string& bytes) {
    WriteGz("part.gz", bytes);
    return Read("part.gz");
  };
  // The split lies 50 bytes into the 100 of Weaps.txt, so that file needs bytes from both members.
  const std::size_t split = kCatalogDataStart + 50;
  Write("members.cat", Gz(image.substr(0, split)) + Gz(image.substr(split)));
  Start("d");
  ASSERT_EQ(OpenCatalog(0, "members.cat", 0, 0), 1);
  // Read from last to first, so the stream has to go back across the member boundary.
  for (int i : {3, 1, 0}) {
    BufferedFile* h = FileOpen(files_[i].name.c_str(), "rb");
    ASSERT_NE(h, nullptr) << files_[i].name;
    EXPECT_BYTES_EQ(ReadAll(h), files_[i].bytes);
    FileClose(h);
  }
  CloseCatalog();
  CatalogShutdown();

  // The last file claims 1000 bytes more than there are, and the trailer
  // the same 1000 bytes more.  (The file is larger than zlib's read-ahead, so
  // the bad trailer is not met while the directory is read.)
  const std::vector<CatalogFile> two = {{"Head.txt", Pattern(100, 4)}, {"Last.bin", Pattern(400000, 5)}};
  std::string longer = CatalogImage(two);
  ByteWriter w;
  w.U32(400000 + 1000);
  w.U32(static_cast<std::uint32_t>(longer.size() + 1000));
  // Entry 1 now claims 401000 bytes. This patch is made before compression, the one to the trailer
  // after it.
  std::memcpy(&longer[12 + 8], w.Data().data(), 4);
  std::string gz = Gz(longer);
  // A gzip file ends in the uncompressed length, four bytes little-endian.
  std::memcpy(&gz[gz.size() - 4], w.Data().data() + 4, 4);
  Write("lying.cat", gz);
  Start("d");
  ASSERT_EQ(OpenCatalog(0, "lying.cat", 0, 0), 1);
  char* data = nullptr;
  std::uint32_t size = 0;
  EXPECT_EQ(LoadFile("Last.bin", &data, &size, nullptr, 0), 0);
  EXPECT_EQ(data, nullptr);
  // Opened on the trailer's word, or refused: never read past the stream.
  if (BufferedFile* h = FileOpen("Last.bin", "rb")) {
    std::string got = ReadAll(h);
    EXPECT_LE(got.size(), 400000u);
    EXPECT_BYTES_EQ(got.substr(0, 1000), two[1].bytes.substr(0, 1000));
    FileClose(h);
  }
  BufferedFile* h = FileOpen("Head.txt", "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_BYTES_EQ(ReadAll(h), two[0].bytes);
  FileClose(h);
  CloseCatalog();
  CatalogShutdown();
}

TEST_F(CatalogTest, AFileLeftOpenReadsNothingOnceItsCatalogIsClosed) {
  // Two catalogs with the same names at the same offsets, different bytes.
  std::vector<CatalogFile> other = files_;
  // Equal sizes keep the offsets the same, so a stale read would find bytes in the right place,
  // and seed 9 tells them from the first catalog's.
  for (CatalogFile& f : other) f.bytes = Pattern(f.bytes.size(), 9);
  enum How { kClose, kOpenOverIt };
  for (How how : {kClose, kOpenOverIt}) {
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(std::string(how == kClose ? "closed" : "opened over") + (compressed ? ", gzip" : ", plain"));
      if (compressed) {
        WriteGz("one.cat", CatalogImage(files_));
        WriteGz("two.cat", CatalogImage(other));
      } else {
        Write("one.cat", CatalogImage(files_));
        Write("two.cat", CatalogImage(other));
      }
      Start("d");
      ASSERT_EQ(OpenCatalog(0, "one.cat", 0, 0), 1);
      BufferedFile* h = FileOpen("Big.bin", "rb");
      ASSERT_NE(h, nullptr);
      char head[10];
      ASSERT_EQ(FileRead(head, 1, sizeof head, h), sizeof head);
      EXPECT_EQ(std::string(head, sizeof head), files_[1].bytes.substr(0, sizeof head));

      // In the other case the next OpenCatalog on id 0 replaces a catalog that is still open.
      if (how == kClose) {
        EXPECT_EQ(CloseCatalog(), 0);
      }
      ASSERT_EQ(OpenCatalog(0, "two.cat", 0, 0), 1);
      // The stale handle gives nothing, neither from the closed catalog nor
      // from the one that took its place, and closes cleanly.
      char buf[1000];
      EXPECT_EQ(FileRead(buf, 1, sizeof buf, h), 0u);
      EXPECT_EQ(FileClose(h), 0);
      EXPECT_EQ(FileRead(buf, 1, sizeof buf, h), 0u);
      // The handle then serves the new catalog as usual.
      h = FileOpen("Big.bin", "rb");
      ASSERT_NE(h, nullptr);
      EXPECT_BYTES_EQ(ReadAll(h), other[1].bytes);
      FileClose(h);
      CloseCatalog();
      CatalogShutdown();
    }
  }
}

TEST_F(CatalogTest, ExtractionCopiesEachFileUnderLeveldataAndNeverOutsideIt) {
  Write("Data/Maps/M1/Foo.txt", files_[1].bytes);
  Write("Other/Bar.txt", "bar");
  Start("a");
  // Folders after "\data\" are kept; a name without it keeps all its folders.
  for (const char* name : {".\\Data\\Maps\\M1\\Foo.txt", "Other\\..\\Other\\Bar.txt"}) {
    BufferedFile* h = FileOpen(name, "rb");
    ASSERT_NE(h, nullptr) << name;
    ReadAll(h);
    FileClose(h);
  }
  // Everything up to and including the Data folder gives way to leveldata.
  EXPECT_BYTES_EQ(Read("leveldata/Maps/M1/Foo.txt"), files_[1].bytes);
  // The .. step is dropped instead of followed, which leaves Other twice in the path.
  EXPECT_EQ(Read("leveldata/Other/Other/Bar.txt"), "bar");
}

TEST_F(CatalogTest, LoggingWritesOneLinePerCatalogAndFileOpened) {
  Write("data/stats/Weaps.txt", "12345");
  Start("l");
  // chars.cat does not exist and the result is not looked at: the attempt alone gives a log line.
  OpenCatalog(2, "chars.cat", 0, 0);
  BufferedFile* h = FileOpen("data\\stats\\Weaps.txt", "rb");
  ASSERT_NE(h, nullptr);
  FileClose(h);
  char line[200];
  // Name and folder are logged in upper case, and the hash is of the bare name. The size is 5
  // although the test read nothing.
  std::snprintf(line, sizeof line, "file:[WEAPS.TXT] source:[DATA\\STATS\\] use:[unknown_use] size:[5] hash:[%x]\n",
                HashString("WEAPS.TXT"));
  EXPECT_EQ(Read("cata.log"), std::string("opened catalog [chars.cat] id=2 reopen=0\n") + line);
}

TEST_F(CatalogTest, ExtendingACatalogReusesEntriesItAlreadyHas) {
  Write("one.txt", "first");
  Write("two.txt", "second");
  Start("c");
  ASSERT_EQ(OpenCatalog(0, "ext.cat", 0, 0), 1);
  BufferedFile* h = FileOpen("one.txt", "rb");
  FileClose(h);
  CloseCatalog();
  SetCatalogPath(0, "ext.cat");
  // A third argument of 1 extends an existing catalog, found here through the path set for the id.
  ASSERT_EQ(OpenCatalog(0, nullptr, 1, 1), 1);
  EXPECT_EQ(GetCatalog(0)->entryCount, 1u);
  for (const char* name : {"one.txt", "two.txt"}) {
    h = FileOpen(name, "rb");
    ASSERT_NE(h, nullptr);
    FileClose(h);
  }
  CloseCatalog();
  // one.txt was opened a second time but stands here once; two.txt begins 5 bytes into the data.
  EXPECT_BYTES_EQ(Read("ext.cat"), CatalogImage({{"one.txt", "first"}, {"two.txt", "second"}}));
}

TEST_F(CatalogTest, ADamagedCatalogIsNotExtendedAndAMissingOneIsStartedAfresh) {
  Write("one.txt", "first");
  Write("short.cat", "too short to hold a directory");
  Start("c");
  SetCatalogPath(0, "short.cat");
  EXPECT_EQ(OpenCatalog(0, nullptr, 1, 0), 0);
  // Files are still read from the disk when the catalog could not be opened for extending.
  BufferedFile* h = FileOpen("one.txt", "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ReadAll(h), "first");
  FileClose(h);
  CloseCatalog();
  EXPECT_EQ(Read("short.cat"), "too short to hold a directory");

  SetCatalogPath(1, "fresh.cat");
  EXPECT_EQ(OpenCatalog(1, "fresh.cat", 0, 0), 1);
  CloseCatalog();
  SetCatalogPath(1, "new.cat");
  // The same kind of call that refused short.cat creates a catalog when the file is missing.
  EXPECT_EQ(OpenCatalog(1, nullptr, 1, 0), 1);
  h = FileOpen("one.txt", "rb");
  FileClose(h);
  CloseCatalog();
  EXPECT_BYTES_EQ(Read("new.cat"), CatalogImage({{"one.txt", "first"}}));
}

TEST_F(CatalogTest, AFullDirectoryTakesNoMoreFiles) {
  std::vector<CatalogFile> many;
  for (std::uint32_t i = 0; i < kCatalogEntryCount; ++i) many.push_back({"F" + std::to_string(i), "x"});
  const std::string image = CatalogImage(many);
  Write("full.cat", image);
  Write("extra.txt", "extra");
  Start("c");
  SetCatalogPath(0, "full.cat");
  ASSERT_EQ(OpenCatalog(0, nullptr, 1, 0), 1);
  EXPECT_EQ(GetCatalog(0)->entryCount, kCatalogEntryCount);
  BufferedFile* h = FileOpen("extra.txt", "rb");
  // No entry is free, yet the file is still served from the disk and the catalog keeps its bytes.
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ReadAll(h), "extra");
  FileClose(h);
  CloseCatalog();
  EXPECT_BYTES_EQ(Read("full.cat"), image);
}

TEST_F(CatalogTest, FilesAddedAfterAnInterruptedBuildAreFoundWhereTheirBytesLie) {
  Write("one.txt", "first");
  Write("two.txt", "second");
  Start("c");
  ASSERT_EQ(OpenCatalog(0, "ext.cat", 0, 0), 1);
  BufferedFile* h = FileOpen("one.txt", "rb");
  FileClose(h);
  CloseCatalog();
  // A run that stopped after appending a file's bytes and before writing its
  // directory back leaves bytes behind the last entry.
  const std::string orphan = Pattern(70, 5);
  {
    std::ofstream out("ext.cat", std::ios::binary | std::ios::app);
    out << orphan;
  }
  SetCatalogPath(0, "ext.cat");
  // The last entry ends 5 bytes into the data, but the file goes on for 70 more. An offset worked
  // out from the last entry would be 5, while bytes added at the file's end start at 75.
  ASSERT_EQ(OpenCatalog(0, nullptr, 1, 1), 1);
  h = FileOpen("two.txt", "rb");
  ASSERT_NE(h, nullptr);
  FileClose(h);
  CloseCatalog();

  // Turns from building to reading within the same start-up, so the files now come out of the
  // catalog.
  SetCatalogMode(CATALOG_MODE_READ);
  ASSERT_EQ(OpenCatalog(0, "ext.cat", 0, 0), 1);
  for (const CatalogFile& f : std::vector<CatalogFile>{{"one.txt", "first"}, {"two.txt", "second"}}) {
    h = FileOpen(f.name.c_str(), "rb");
    ASSERT_NE(h, nullptr) << f.name;
    EXPECT_EQ(ReadAll(h), f.bytes) << f.name;
    FileClose(h);
  }
}
