// The text file: line and byte counts on disk, appending, memory copies,
// counted strings (read or skipped) and their format errors, 64-bit
// positions, the one-line appends; writes that never reach the disk failing
// Close.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/error_number_text.h"
#include "foundation/txt_file.h"
#include "platform/clock.h"
#include "platform/stream_exceptions.h"
#include "platform/ui_service.h"
#include "tests/file_size_limit.h"
#include "tests/warning_lines.h"

namespace {

// Each test gets its own temporary directory. The guard collects the messages the code under test
// shows, and boxTexts reads them as plain texts.
class TxtFileTest : public ::testing::Test {
 protected:
  QString path(const QString &name) const { return dir_.filePath(name); }
  QByteArray bytesOf(const QString &name) const {
    QFile f(path(name));
    // A file that cannot be opened reads as "<missing>", so byte comparisons fail visibly instead
    // of comparing with empty data.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void put(const QString &name, const QByteArray &bytes) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QStringList boxTexts() {
    QStringList texts;
    for (const auto &r : ui_->records()) texts << r.message.text;
    return texts;
  }

  QTemporaryDir dir_;
  ScriptedUiGuard ui_;
};

// The second argument true creates the file. WriteLine ends each line with one CR LF: an empty
// line becomes " \r\n" and "a\r\n" gets no second CR LF. Each character takes one byte, so "Grüße
// €" plus CR LF is 9 bytes, and 3 + 3 + 9 + 1 gives the byte counter and position of 16.
TEST_F(TxtFileTest, LinesGetOneCrLfAndCountTheirBytes) {
  TTxtFile f(path("a.txt"), true, false, false, false, false);
  ASSERT_TRUE(f.bOpen);
  EXPECT_EQ(f.WriteLine(QString()), 3);
  EXPECT_EQ(f.WriteLine(QStringLiteral("a\r\n")), 3);
  EXPECT_EQ(f.WriteLine(QStringLiteral("Grüße €")), 9);
  EXPECT_EQ(f.Write(QStringLiteral("x")), 1);
  EXPECT_EQ(f.iBytePos, 16);
  EXPECT_EQ(f.txtPos(), 16);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(bytesOf("a.txt"), QByteArray(" \r\na\r\nGr\xFC\xDF" "e \x80\r\nx"));
  EXPECT_EQ(f.sFileExt, QStringLiteral("txt"));
  // The extension is kept without its dot, and the directory path keeps its trailing "/".
  EXPECT_TRUE(f.sFilePath.endsWith(QLatin1Char('/')));
}

TEST_F(TxtFileTest, AppendingStartsTheCounterAtTheFileSize) {
  put("b.txt", QByteArray(100, 'z'));
  // The fourth argument true appends. The counter starts at the existing 100 bytes, and "q" plus
  // CR LF brings it to 103, which is also the size on disk after Close.
  TTxtFile f(path("b.txt"), false, false, true, false, false);
  EXPECT_EQ(f.iBytePos, 100);
  f.WriteLine(QStringLiteral("q"));
  EXPECT_EQ(f.iBytePos, 103);
  EXPECT_EQ(f.txtPos(), 103);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(bytesOf("b.txt").right(4), QByteArray("zq\r\n"));
  EXPECT_EQ(f.GetFileSize(), 103);
}

TEST_F(TxtFileTest, CreateNewTruncatesAnExistingFile) {
  put("c.txt", "old contents");
  TTxtFile f(path("c.txt"), true, false, false, false, false);
  f.Write(QStringLiteral("new"));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(bytesOf("c.txt"), QByteArray("new"));
}

// The file is 3 GiB, or 3221225472 bytes, so the counter, the position and the size need 64 bits;
// one line of 3 bytes must land at exactly big + 3.
TEST_F(TxtFileTest, PositionsAndSizesBeyondTwoGigabytes) {
  const qint64 big = qint64(3) * 1024 * 1024 * 1024;
  {
    QFile sparse(path("big.bin"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(big));
  }
  TTxtFile f(path("big.bin"), false, false, true, false, false);
  ASSERT_TRUE(f.bOpen);
  EXPECT_EQ(f.iBytePos, big);
  EXPECT_EQ(f.WriteLine(QStringLiteral("x")), 3);
  EXPECT_EQ(f.txtPos(), big + 3);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(f.GetFileSize(), big + 3);
  // The file is removed as soon as the test is done with it instead of waiting for the directory
  // to be deleted.
  QFile::remove(path("big.bin"));
}

TEST_F(TxtFileTest, MemoryCopyReadsButRefusesWrites) {
  put("m.txt", "13abc1");
  // A copy of the file, and the same bytes handed over in memory.
  for (bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile);
    // The sixth argument true copies the file into memory; the second constructor takes the same
    // six bytes directly.
    auto f = fromFile ? std::make_unique<TTxtFile>(path("m.txt"), false, true, false, false, true)
                      : std::make_unique<TTxtFile>(QByteArray("13abc1"));
    ASSERT_TRUE(f->bOpen);
    // Each of the two refused writes answers -1 and shows its own message, hence two equal texts.
    EXPECT_EQ(f->Write(QStringLiteral("x")), -1);
    EXPECT_EQ(f->WriteLine(QStringLiteral("x")), -1);
    EXPECT_EQ(boxTexts(), QStringList(2, QStringLiteral("Das Schreiben in eine Memory-Datei ist nicht möglich.")));
    // In "13abc1", the width 1 and length 3 read "abc". Read(5) then returns only the one byte
    // left, and the position ends at all 6 bytes.
    EXPECT_EQ(f->ReadCountedString(), QStringLiteral("abc"));
    EXPECT_FALSE(f->Eof());
    EXPECT_EQ(f->Read(5), QStringLiteral("1"));  // shorter at the end
    EXPECT_TRUE(f->Eof());
    EXPECT_EQ(f->txtPos(), 6);
    EXPECT_TRUE(f->Close());
    EXPECT_TRUE(f->Eof());
    // The collected messages are cleared, so the next copy's two refusals are counted on their
    // own.
    ui_->clear();
  }
}

// The expected messages, in order, come from the empty name, from the empty file copied into
// memory, from the empty byte array given that file's name, and from OpenTxtFile failing to find
// none.txt. The two empty-data cases produce the same open error.
TEST_F(TxtFileTest, OpeningFailures) {
  {
    TTxtFile f(QString(), false, false, false, false, false);
    EXPECT_FALSE(f.bOpen);
  }
  put("empty.txt", "");
  {
    TTxtFile f(path("empty.txt"), false, true, false, false, true);
    EXPECT_FALSE(f.bOpen);
    TTxtFile bytes(QByteArray(), path("empty.txt"));
    EXPECT_FALSE(bytes.bOpen);
    EXPECT_TRUE(bytes.Eof());
  }
  std::unique_ptr<TTxtFile> F;
  // A file that is not found leaves the pointer null and is not created.
  EXPECT_FALSE(OpenTxtFile(F, path("none.txt"), false, false, false, true, true, false));
  EXPECT_EQ(F, nullptr);
  EXPECT_FALSE(QFile::exists(path("none.txt")));
  EXPECT_EQ(boxTexts(),
            (QStringList{QStringLiteral("Kein Dateiname angegeben."),
                         QStringLiteral("Fehler beim Öffnen der Datei: \r\n") + path("empty.txt") +
                             QStringLiteral("\r\n") + ErrorNumberText(0),
                         QStringLiteral("Fehler beim Öffnen der Datei: \r\n") + path("empty.txt") +
                             QStringLiteral("\r\n") + ErrorNumberText(0),
                         QStringLiteral("Die Datei ") + path("none.txt") +
                             QStringLiteral(" wurde nicht gefunden.")}));
  // Constructed directly rather than through OpenTxtFile, a missing file to copy throws
  // EFOpenError, and a file to create in a missing directory throws EFCreateError.
  EXPECT_THROW(TTxtFile(path("none.txt"), false, true, false, false, true), EFOpenError);
  EXPECT_THROW(TTxtFile(path("no/such/dir.txt"), true, false, false, false, false),
               EFCreateError);
}

// A counted string is one digit giving the width of the length field, then the length in that many
// digits, then that many bytes. "2100123456789" reads width 2, length 10 and "0123456789". "10" is
// a valid empty value.
TEST_F(TxtFileTest, CountedStringsAndTheirFormatErrors) {
  const QString format =
      QStringLiteral("Die Importdatei hat nicht das richtige Format oder ist beschädigt.");
  struct Case {
    QByteArray data;
    QString first;  // the first counted string
    bool error;
  } cases[] = {
      {"13abc", QStringLiteral("abc"), false},
      {"2100123456789", QStringLiteral("0123456789"), false},
      {"10", QString(), false},
      {"0abc", QString(), true},    // width 0: no digits
      {"xabc", QString(), true},    // width not a digit
      {"2-5abcde", QString(), true},  // negative length
      {"15ab", QString(), true},    // data ends before the length
      {"3", QString(), true},       // length digits missing
      {"", QString(), true},        // nothing left
      {"13abc12xy", QStringLiteral("abc"), false},  // a second value follows
  };
  for (const auto &c : cases) {
    put("cs.txt", c.data);
    TTxtFile f(path("cs.txt"), false, true, false, false, false);
    EXPECT_EQ(f.ReadCountedString(), c.first) << c.data.constData();
    EXPECT_EQ(f.HasError(), c.error) << c.data.constData();
    // Reading into a used buffer gives the same bytes, error and position.
    TTxtFile into(path("cs.txt"), false, true, false, false, false);
    QByteArray reused("left over");
    EXPECT_EQ(into.ReadCountedBytes(reused), !c.error) << c.data.constData();
    EXPECT_EQ(QString::fromLatin1(reused), c.first) << c.data.constData();
    EXPECT_EQ(into.sErrorText, f.sErrorText) << c.data.constData();
    EXPECT_EQ(into.iBytePos, f.iBytePos) << c.data.constData();
    EXPECT_TRUE(into.Close());
    // Skipping the value leaves the same error and the same position.
    TTxtFile skipped(path("cs.txt"), false, true, false, false, false);
    skipped.SkipCountedBytes();
    EXPECT_EQ(skipped.HasError(), c.error) << c.data.constData();
    EXPECT_EQ(skipped.sErrorText, f.sErrorText) << c.data.constData();
    EXPECT_EQ(skipped.iBytePos, f.iBytePos) << c.data.constData();
    EXPECT_EQ(skipped.ReadBytes(100), f.ReadBytes(100)) << c.data.constData();
    EXPECT_TRUE(skipped.Close());
    // The error is sticky: after the format error, a further read gives an empty string and the
    // error stays.
    if (c.error) {
      EXPECT_EQ(f.sErrorText, format);
      EXPECT_TRUE(f.HasError());  // sticky
      EXPECT_EQ(f.ReadCountedString(), QString());
    }
    EXPECT_TRUE(f.Close());
  }
}

TEST_F(TxtFileTest, ReadIntAcceptsOnlyIntegers) {
  put("i.txt", "0042-7xy");
  TTxtFile f(path("i.txt"), false, true, false, false, false);
  // Each call reads exactly the given number of characters, so "0042" gives 42 and "-7" gives -7.
  // The non-digits "xy" give 0 and set the error.
  EXPECT_EQ(f.ReadInt(4), 42);
  EXPECT_EQ(f.ReadInt(2), -7);
  EXPECT_FALSE(f.HasError());
  EXPECT_EQ(f.ReadInt(2), 0);
  EXPECT_TRUE(f.HasError());
  EXPECT_TRUE(f.Close());
}

// A leading sign and a leading or trailing blank are accepted. A lone "-", a sign after a digit,
// and 9999999999, which is beyond int, give 0 with the error. A width of 5 over 2 bytes reads the
// 12 that is there without error.
TEST_F(TxtFileTest, ReadIntTakesSignsBlanksAndOverflowAsIntegersDo) {
  struct Case {
    QByteArray data;
    int width, value;
    bool error;
  } cases[] = {
      {"+5", 2, 5, false},       {" 7", 2, 7, false},        {"8 ", 2, 8, false},
      {"-", 1, 0, true},         {"1-", 2, 0, true},         {"999999999", 9, 999999999, false},
      {"-99999999", 9, -99999999, false}, {"9999999999", 10, 0, true}, {"12", 5, 12, false},
  };
  for (const auto &c : cases) {
    put("n.txt", c.data);
    TTxtFile f(path("n.txt"), false, true, false, false, false);
    EXPECT_EQ(f.ReadInt(c.width), c.value) << c.data.constData();
    EXPECT_EQ(f.HasError(), c.error) << c.data.constData();
    EXPECT_TRUE(f.Close());
  }
}

// After "abc" the file is at its end. Once another handle appends "12de", Eof answers false and
// the next read gives "de", so Eof looks at the file's current size.
TEST_F(TxtFileTest, ReadingFollowsAFileThatGrowsWhileOpen) {
  put("g.txt", "13abc");
  TTxtFile f(path("g.txt"), false, true, false, false, false);
  EXPECT_EQ(f.ReadCountedString(), QStringLiteral("abc"));
  EXPECT_TRUE(f.Eof());
  QFile more(path("g.txt"));
  ASSERT_TRUE(more.open(QIODevice::Append));
  more.write("12de");
  more.close();
  EXPECT_FALSE(f.Eof());
  EXPECT_EQ(f.ReadCountedString(), QStringLiteral("de"));
  EXPECT_TRUE(f.Eof());
  EXPECT_FALSE(f.HasError());
  EXPECT_TRUE(f.Close());
}

// A value is written as the width of its length, the length and the bytes: "fg" becomes "12fg" and
// 70000 bytes get the prefix "570000".
QByteArray counted(const QByteArray &value) {
  const QByteArray length = QByteArray::number(value.size());
  return QByteArray::number(length.size()) + length + value;
}

// Each step: Eof before it, the value read (or skipped), the position and
// the error after it; reads past the end or after an error included.
QStringList readTrace(TTxtFile &f, bool skip) {
  QStringList trace;
  // Five steps is more than any case has values, so every trace also records reads past the end or
  // after an error.
  for (int step = 0; step < 5; ++step) {
    const bool eof = f.Eof();
    QByteArray value;
    if (skip)
      f.SkipCountedBytes();
    else
      value = f.ReadCountedBytes();
    // Only the size and the last three bytes of each value go into the trace, which keeps traces
    // of 70000-byte values short.
    trace << QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(eof)
                 .arg(value.size())
                 .arg(QString::fromLatin1(value.right(3)))
                 .arg(f.txtPos())
                 .arg(f.HasError())
                 .arg(f.sErrorText);
  }
  // The eight bytes read after the steps and the final position show where each reader stopped.
  trace << QString::fromLatin1(f.ReadBytes(8)) << QString::number(f.txtPos());
  return trace;
}

// Around 64 KiB, the piece a file that is only read is read ahead in: a
// file opened to read only and a memory copy read and skip exactly as a
// file opened to read and write, which is read as asked.
TEST_F(TxtFileTest, ReadingAheadKeepsValuesPositionsEofAndErrors) {
  // The 6 bytes of overhead are the width digit and a 5-digit length, so filler(65536) holds 65530
  // bytes and takes exactly 65536 in all. That arithmetic holds for totals whose value has 5
  // digits.
  const auto filler = [](int total) { return counted(QByteArray(total - 6, 'f')); };
  struct Case {
    const char *name;
    QByteArray data;
    QList<int> sizes;  // the values read
    bool error;
  } cases[] = {
      {"ends at the boundary", filler(65536), {65530}, false},
      {"value after the boundary", filler(65536) + counted("fg"), {65530, 2}, false},
      {"value across it", filler(65532) + counted("0123456789"), {65526, 10}, false},
      {"length digits across it", filler(65535) + counted(QByteArray(100, 'b')), {65529, 100}, false},
      {"data ends after it inside a value", filler(65532) + "3100" + QByteArray(50, 'e'), {65526}, true},
      {"damaged length", counted("x") + "9999999999" + QByteArray(70000, 'd'), {1}, true},
      {"value longer than a piece", counted("abc") + counted(QByteArray(70000, 'c')) + counted("de"),
       {3, 70000, 2}, false},
      {"signed and blank lengths from the read-ahead", counted("x") + "2+3abc" + "2 2de" + counted("f"), {1, 3, 2, 1},
       false},
      {"negative length from the read-ahead", counted("x") + "2-5abcde", {1}, true},
      {"width zero from the read-ahead", counted("x") + "0abc", {1}, true},
      {"width past the data", counted("x") + "3", {1}, true},
  };
  // No case may produce a warning while it is read.
  WarningLines warnings;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    put("ahead.txt", c.data);
    for (bool skip : {false, true}) {
      // Given the same data, the reader opened for reading and writing, the read-only reader and
      // the memory copy must record identical traces. In "length digits across it", for example,
      // the width digit is the last byte of the first 65536 and the length digits follow it.
      TTxtFile asked(path("ahead.txt"), false, false, false, false, false);
      TTxtFile readOnly(path("ahead.txt"), false, true, false, false, false);
      TTxtFile memory(c.data);
      const QStringList expected = readTrace(asked, skip);
      EXPECT_EQ(readTrace(readOnly, skip), expected) << skip;
      EXPECT_EQ(readTrace(memory, skip), expected) << skip;
      EXPECT_TRUE(asked.Close() && readOnly.Close() && memory.Close());
    }
    // Values are read until the end or an error, and only values read without an error are
    // counted.
    TTxtFile f(path("ahead.txt"), false, true, false, false, false);
    QList<int> sizes;
    while (!f.Eof() && !f.HasError()) {
      const QByteArray value = f.ReadCountedBytes();
      if (!f.HasError()) sizes << value.size();
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(f.HasError(), c.error);
    EXPECT_TRUE(f.Close());
  }
  EXPECT_EQ(warnings.lines, QStringList());
}

TEST_F(TxtFileTest, OneLineAppendsCreateTheFileAndStampLogLines) {
  // Time is pinned to 14:05:09 on the tenth. AppendTextLine creates the file and writes the bare
  // line, while AppendLogLine prefixes "--> " and the date and time.
  PinnedClock clock(EncodeDate(2026, 12, 10) + EncodeTime(14, 5, 9, 0));
  ScopedClock scope(clock);
  EXPECT_TRUE(AppendTextLine(path("log.txt"), QStringLiteral("erste")));
  EXPECT_TRUE(AppendLogLine(path("log.txt"), QStringLiteral("zweite")));
  // Setting the date alone makes the time midnight, and the expected line then carries only the
  // date.
  clock.setNow(EncodeDate(2026, 12, 11));
  EXPECT_TRUE(AppendLogLine(path("log.txt"), QStringLiteral("dritte")));
  EXPECT_EQ(bytesOf("log.txt"), QByteArray("erste\r\n--> 10.12.2026 14:05:09 zweite\r\n"
                                           "--> 11.12.2026 dritte\r\n"));
  // The appends show no messages.
  EXPECT_TRUE(ui_->records().isEmpty());
}

// A full disk: a small file reaches it only in the flush at Close, a large
// write is cut short at once; either way Close answers false, also after
// HasError has read the write's error, and a file freed unclosed warns.
TEST_F(TxtFileTest, WritesThatDoNotReachTheDiskFailClose) {
  // The line is 98 characters, or 100 bytes with CR LF. By the sizes expected, the limit lets each
  // file hold 2000 bytes while it is in force.
  const QString line(98, QLatin1Char('x'));
  {
    TTxtFile f(path("small.txt"), true, false, false, false, false);
    FileSizeLimit full(2000);
    // Thirty lines, 3000 bytes, are each reported as fully written; the file ends at 2000 bytes,
    // and only Close answers false.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(f.WriteLine(line), 100);
    EXPECT_FALSE(f.Close());
  }
  EXPECT_EQ(QFileInfo(path("small.txt")).size(), 2000);
  {
    TTxtFile f(path("large.txt"), true, false, false, false, false);
    FileSizeLimit full(2000);
    // A single write of 40000 bytes reports the 2000 that fit. The next line's failure shows in
    // HasError, and Close still answers false.
    EXPECT_EQ(f.Write(QString(40000, QLatin1Char('y'))), 2000);
    f.WriteLine(line);
    EXPECT_TRUE(f.HasError());
    EXPECT_FALSE(f.Close());
  }
  {
    FileSizeLimit full(2000);
    // large.txt is already at the limit, so appending one line fails.
    EXPECT_FALSE(AppendTextLine(path("large.txt"), line));
    WarningLines warnings;
    {
      TTxtFile f(path("unclosed.txt"), true, false, false, false, false);
      for (int i = 0; i < 30; ++i) f.WriteLine(line);
    }
    // Destroying a file that was written to but never closed leaves exactly one warning, and it
    // names the file.
    ASSERT_EQ(warnings.lines.size(), 1);
    EXPECT_TRUE(warnings.lines.at(0).contains(QStringLiteral("unclosed.txt wurde ohne Close freigegeben")));
  }
}

}  // namespace
