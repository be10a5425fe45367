// The archive component's writing half: bare entry names, deflate, masks
// and names that are no masks,
// an existing archive keeping its other entries, and nothing changed when
// a file is missing; a large file deflated in chunks, and a file deflated
// while it was written, unpack as libzip's own entry of it; a stream made
// while writing serves only the unchanged file, once. The reading half
// unpacks what the writing half packs, and refuses entries that inflate
// beyond its limits, whatever the archive's directory says, leaving
// nothing behind; a write that fails says why.
#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "foundation/md5_hex.h"
#include "platform/parallel_deflate.h"
#include "platform/system_error_text.h"
#include "platform/zip_archive.h"
#include "platform/zip_extract.h"
#include "tests/file_size_limit.h"
#include "tests/zeros_source.h"

namespace {

void write(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Entry name -> (compression method, content).
struct Entry {
  QString name;
  int method;
  QByteArray content;
  time_t mtime = 0;
  zip_uint32_t crc = 0;
  zip_uint32_t attributes = 0;
  bool readWhole = false;  // the reader checked the CRC at the end
};

QList<Entry> entries(const QString &archiveName) {
  QList<Entry> result;
  zip_t *archive = zip_open(QFile::encodeName(archiveName).constData(), ZIP_RDONLY, nullptr);
  if (!archive) return result;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, zip_uint64_t(i), 0, &st);
    QByteArray content(qsizetype(st.size), '\0');
    zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
    const bool whole = zip_fread(file, content.data(), st.size) == zip_int64_t(st.size);
    char more = 0;
    const bool atEnd = zip_fread(file, &more, 1) == 0;  // the CRC is checked here
    zip_fclose(file);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
    result.append({QString::fromUtf8(st.name), int(st.comp_method), content, st.mtime, st.crc, attributes,
                   whole && atEnd});
  }
  zip_discard(archive);
  return result;
}

TEST(ZipArchiveTest, AddsBareNamesDeflatedAndKeepsOtherEntries) {
  QTemporaryDir dir;
  const QByteArray text(4000, 'a');
  write(dir.filePath(QStringLiteral("x.trp")), text);
  write(dir.filePath(QStringLiteral("x.trp.md5")), "0123");
  TZipArchive zip(dir.filePath(QStringLiteral("out/../x_trp.zip")));
  zip.FSpecArgs() << dir.filePath(QStringLiteral("X.TRP*"));
  EXPECT_EQ(zip.Add(), 0);  // the folder "out" is missing
  EXPECT_FALSE(zip.ErrorText().isEmpty());

  zip.SetArchiveName(dir.filePath(QStringLiteral("x_trp.zip")));
  ASSERT_EQ(zip.Add(), 2) << zip.ErrorText().toStdString();
  EXPECT_EQ(zip.SuccessCnt(), 2);
  write(dir.filePath(QStringLiteral("y.trp")), "y");
  zip.FSpecArgs() = QStringList{dir.filePath(QStringLiteral("y.trp"))};
  ASSERT_EQ(zip.Add(), 1);
  const QList<Entry> list = entries(dir.filePath(QStringLiteral("x_trp.zip")));
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].name, QStringLiteral("x.trp"));
  EXPECT_EQ(list[0].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(list[0].content, text);
  EXPECT_EQ(list[1].name, QStringLiteral("x.trp.md5"));
  EXPECT_EQ(list[2].name, QStringLiteral("y.trp"));
}

// Text with long repeats and changing numbers, so that matches reach across
// the chunks' borders.
QByteArray transportLikeText(int lines) {
  QByteArray text;
  text.reserve(qsizetype(lines) * 64);
  char line[96];
  for (int i = 0; i < lines; ++i)
    text.append(line, std::snprintf(line, sizeof line, "\"%d\";\"Zeile %d\";\"24.12.2023 10:30:00\";%d,50\r\n",
                                    i * 7919 % 100003, i, i % 97));
  return text;
}

// The file's entry as libzip's own file source makes it.
Entry libzipsOwnEntry(const QString &folder, const QString &file) {
  const QString name = folder + QStringLiteral("/ref.zip");
  QFile::remove(name);
  zip_t *reference = zip_open(QFile::encodeName(name).constData(), ZIP_CREATE, nullptr);
  zip_source_t *source = reference ? zip_source_file(reference, QFile::encodeName(file).constData(), 0, -1) : nullptr;
  const QByteArray entry = QFileInfo(file).fileName().toUtf8();
  if (!source || zip_file_add(reference, entry.constData(), source, 0) < 0 || zip_close(reference) != 0) return {};
  const QList<Entry> list = entries(name);
  return list.size() == 1 ? list[0] : Entry{};
}

// Our entry of the file unpacks to text and has the name, CRC, time and
// mode of libzip's own entry of it.
void expectLibzipsOwnEntry(const Entry &ours, const QString &folder, const QString &file, const QByteArray &text) {
  const Entry theirs = libzipsOwnEntry(folder, file);
  EXPECT_EQ(ours.name, theirs.name);
  EXPECT_EQ(ours.method, ZIP_CM_DEFLATE);
  EXPECT_TRUE(ours.readWhole);
  EXPECT_TRUE(ours.content == text);
  EXPECT_EQ(ours.crc, theirs.crc);
  EXPECT_EQ(ours.mtime, theirs.mtime);
  EXPECT_EQ(ours.attributes, theirs.attributes);
}

TEST(ZipArchiveTest, ALargeFileUnpacksAsLibzipsOwnEntryOfIt) {
  QTemporaryDir dir;
  const QByteArray text = transportLikeText(220000);  // about 11 MB: more than one round of chunks
  ASSERT_GT(text.size(), 9 << 20);  // more than eight chunks of 1 MiB
  const QString big = dir.filePath(QStringLiteral("big.trp"));
  write(big, text);
  write(dir.filePath(QStringLiteral("big.trp.md5")), "0123");
  TZipArchive zip(dir.filePath(QStringLiteral("ours.zip")));
  zip.FSpecArgs() << big << big + QStringLiteral(".md5");
  ASSERT_EQ(zip.Add(), 2) << zip.ErrorText().toStdString();

  const QList<Entry> ours = entries(zip.ArchiveName());
  ASSERT_EQ(ours.size(), 2);
  expectLibzipsOwnEntry(ours[0], dir.path(), big, text);
  EXPECT_EQ(ours[1].content, QByteArray("0123"));
  // Deflated about as tightly as one stream would be.
  EXPECT_LT(QFileInfo(zip.ArchiveName()).size(), QFileInfo(dir.filePath(QStringLiteral("ref.zip"))).size() * 11 / 10);
}

// The entry of the file packed alone into a new archive of that name; a
// failure to pack is a test failure and an empty entry.
Entry packedAlone(const QString &archive, const QString &file) {
  TZipArchive zip(archive);
  QFile::remove(zip.ArchiveName());
  zip.FSpecArgs() << file;
  EXPECT_EQ(zip.Add(), 1) << zip.ErrorText().toStdString();
  const QList<Entry> list = entries(zip.ArchiveName());
  EXPECT_EQ(list.size(), 1);
  return list.size() == 1 ? list[0] : Entry{};
}

// The bytes handed to a streaming deflate in pieces of uneven sizes.
std::unique_ptr<TStreamingDeflate> streamOf(const QByteArray &bytes) {
  auto stream = std::make_unique<TStreamingDeflate>();
  qsizetype piece = 1;
  for (qsizetype at = 0; at < bytes.size(); at += piece, piece = piece * 7 % 70001 + 1)
    stream->Append(bytes.constData() + at, std::min(piece, bytes.size() - at));
  return stream;
}

TEST(ZipArchiveTest, AFileDeflatedWhileWrittenUnpacksAsLibzipsOwnEntryOfIt) {
  QTemporaryDir dir;
  // Several rounds of chunks; one chunk exactly; less than the size deflated in chunks.
  for (const QByteArray &text : {transportLikeText(220000), QByteArray(1 << 20, 'k'), transportLikeText(300)}) {
    const QString name = dir.filePath(QStringLiteral("w.trp"));
    write(name, text);
    keepDeflatedStream(name, streamOf(text));
    expectLibzipsOwnEntry(packedAlone(dir.filePath(QStringLiteral("w.zip")), name), dir.path(), name, text);
  }
}

TEST(ZipArchiveTest, AKeptStreamSumsTheMd5ReadFromItsFile) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("m.trp"));
  for (const QByteArray &text :
       {transportLikeText(220000), QByteArray(1 << 20, 'k'), transportLikeText(300), QByteArray()}) {
    write(name, text);
    keepDeflatedStream(name, streamOf(text));
    EXPECT_EQ(keptStreamMd5(name), Md5FileHex(name)) << text.size();
  }
  EXPECT_EQ(keptStreamMd5(dir.filePath(QStringLiteral("other.trp"))), QString());
}

// Bytes of a file's first chunk rewritten after they were streamed (a
// count set once the file is cut) are deflated anew with it when the
// stream finishes: the kept stream serves the rewritten file. Its MD5 is
// kept only when the chunk had not been summed yet. Bytes beyond the
// first chunk, or among those the next chunk was primed with, are
// refused and change nothing.
TEST(ZipArchiveTest, AStreamTakesBytesRewrittenInItsFirstChunk) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("r.trp"));
  const QByteArray count("0000000042");
  // Several chunks; less than one.
  for (const QByteArray &text : {transportLikeText(40000), transportLikeText(300)}) {
    SCOPED_TRACE(text.size());
    QByteArray rewritten = text;
    rewritten.replace(30, count.size(), count);
    std::unique_ptr<TStreamingDeflate> stream = streamOf(text);
    ASSERT_TRUE(stream->Rewrite(30, count));
    // Other bytes of the same size on disk: the archive shows that it took the stream.
    write(name, QByteArray(text.size(), 'y'));
    keepDeflatedStream(name, std::move(stream));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(rewritten, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(keptStreamMd5(name), text.size() > (1 << 20) ? QString() : md5);
    const Entry ours = packedAlone(dir.filePath(QStringLiteral("r.zip")), name);
    EXPECT_TRUE(ours.readWhole);
    EXPECT_TRUE(ours.content == rewritten);
  }
  const QByteArray text = transportLikeText(60000);
  for (const qint64 at : {qint64(1 << 20) + 30, qint64(1 << 20) - 100, qint64(text.size())}) {
    std::unique_ptr<TStreamingDeflate> stream = streamOf(text);
    EXPECT_FALSE(stream->Rewrite(at, count)) << at;
    write(name, text);
    keepDeflatedStream(name, std::move(stream));
    EXPECT_EQ(keptStreamMd5(name), Md5FileHex(name)) << at;
  }
}

TEST(ZipArchiveTest, AStreamMadeWhileWritingServesOnlyTheUnchangedFileOnce) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("s.trp"));
  const QByteArray onDisk(5000, 'x'), streamed(5000, 'y');
  write(name, onDisk);
  const auto packed = [&](const char *archive) {
    TZipArchive zip(dir.filePath(QLatin1String(archive)));
    zip.FSpecArgs() << name;
    const QList<Entry> list = zip.Add() == 1 ? entries(zip.ArchiveName()) : QList<Entry>{};
    return list.size() == 1 && list[0].readWhole ? list[0].content : QByteArray();
  };
  // The stream stands in for the file's bytes (here other bytes of the same
  // size, to show which one the archive took), once.
  keepDeflatedStream(name, streamOf(streamed));
  EXPECT_EQ(packed("1.zip"), streamed);
  EXPECT_EQ(packed("2.zip"), onDisk);
  // Not for a file whose time changed after the stream was kept.
  keepDeflatedStream(name, streamOf(streamed));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_EQ(packed("3.zip"), onDisk);
  // Not kept at all for a file of another size.
  keepDeflatedStream(name, streamOf(streamed + "y"));
  EXPECT_EQ(packed("4.zip"), onDisk);
}

// Files added by name are taken as they stand: a "*" or "?" in the name is
// part of it, and a missing one is named.
TEST(ZipArchiveTest, NamedFilesAreNoMasks) {
  QTemporaryDir dir;
  for (const char *name : {"x*?.trp", "xab.trp", "x*a.trp"}) write(dir.filePath(QLatin1String(name)), name);
  TZipArchive zip(dir.filePath(QStringLiteral("x.zip")));
  zip.FileNames() << dir.filePath(QStringLiteral("x*?.trp"));
  ASSERT_EQ(zip.Add(), 1) << zip.ErrorText().toStdString();
  const QList<Entry> list = entries(dir.filePath(QStringLiteral("x.zip")));
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].name, QStringLiteral("x*?.trp"));
  EXPECT_EQ(list[0].content, QByteArray("x*?.trp"));
  zip.FileNames() = QStringList{dir.filePath(QStringLiteral("x*.trp"))};
  EXPECT_EQ(zip.Add(), 0);
  EXPECT_EQ(zip.ErrorText(), dir.filePath(QStringLiteral("x*.trp")) + QStringLiteral(": Datei nicht gefunden"));
}

TEST(ZipArchiveTest, AMissingFileChangesNothing) {
  QTemporaryDir dir;
  write(dir.filePath(QStringLiteral("a.trp")), "a");
  TZipArchive zip(dir.filePath(QStringLiteral("a.zip")));
  zip.FSpecArgs() << dir.filePath(QStringLiteral("a.trp")) << dir.filePath(QStringLiteral("b.trp"));
  EXPECT_EQ(zip.Add(), 0);
  EXPECT_EQ(zip.SuccessCnt(), 0);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.zip"))));
  EXPECT_TRUE(TZipArchive::Works());
}

// What the writing half packs, deflated in chunks or while written, the
// reading half unpacks byte for byte.
TEST(ZipExtractTest, UnpacksWhatThePackerWrites) {
  QTemporaryDir dir;
  const QByteArray big = transportLikeText(220000), streamed = transportLikeText(3000), small("0123");
  write(dir.filePath(QStringLiteral("big.trp")), big);
  write(dir.filePath(QStringLiteral("streamed.trp")), streamed);
  keepDeflatedStream(dir.filePath(QStringLiteral("streamed.trp")), streamOf(streamed));
  write(dir.filePath(QStringLiteral("small.md5")), small);
  TZipArchive zip(dir.filePath(QStringLiteral("all.zip")));
  zip.FSpecArgs() << dir.filePath(QStringLiteral("big.trp")) << dir.filePath(QStringLiteral("streamed.trp"))
                  << dir.filePath(QStringLiteral("small.md5"));
  ASSERT_EQ(zip.Add(), 3) << zip.ErrorText().toStdString();
  TZipExtract extract(zip.ArchiveName());
  ASSERT_EQ(extract.Extract(dir.filePath(QStringLiteral("out"))), 3) << extract.ErrorText().toStdString();
  const auto read = [&](const char *name) {
    QFile f(dir.filePath(QStringLiteral("out/")) + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
  };
  EXPECT_TRUE(read("big.trp") == big);
  EXPECT_TRUE(read("streamed.trp") == streamed);
  EXPECT_EQ(read("small.md5"), small);
}

// An archive of the given entries (name, bytes, method); a size of zeros
// comes from a sparse file, so a large one costs neither memory nor disk.
struct ZipEntry {
  const char *name;
  QByteArray bytes;
  qint64 zeros = 0;
  int method = ZIP_CM_DEFLATE;
};

void writeZip(const QString &archiveName, const QList<ZipEntry> &list) {
  QFile::remove(archiveName);
  zip_t *zip = zip_open(QFile::encodeName(archiveName).constData(), ZIP_CREATE, nullptr);
  ASSERT_NE(zip, nullptr);
  QStringList sparse;
  for (const ZipEntry &e : list) {
    zip_source_t *source = nullptr;
    if (e.zeros > 0) {
      sparse << archiveName + QStringLiteral(".") + QString::number(sparse.size());
      source = zerosSource(zip, sparse.last(), e.zeros);
    } else {
      source = zip_source_buffer(zip, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
    }
    ASSERT_NE(source, nullptr);
    const zip_int64_t index = zip_file_add(zip, e.name, source, 0);
    ASSERT_GE(index, 0);
    ASSERT_EQ(zip_set_file_compression(zip, zip_uint64_t(index), e.method, 0), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);
  for (const QString &file : sparse) QFile::remove(file);
}

// Sets the uncompressed size the central directory states for its first
// entry, as a hostile archive would.
void stateSize(const QString &archiveName, quint32 size) {
  QFile file(archiveName);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
  ASSERT_GE(central, 0);
  for (int i = 0; i < 4; ++i) bytes[central + 24 + i] = char((size >> (8 * i)) & 0xff);
  ASSERT_TRUE(file.seek(0));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray noise(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  quint32 x = 2463534242u;
  for (char &c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char(x);
  }
  return bytes;
}

// Entries beyond the limits are refused with the reason, before a byte is
// written when the directory says so, while they are written when it lies
// (the file-size cap shows the bomb stopped within its first 20 MB); the
// folder holds nothing afterwards, no temporary file either.
TEST(ZipExtractTest, EntriesBeyondTheLimitsAreRefusedAndNothingStays) {
  QTemporaryDir dir;
  const qint64 mb = 1 << 20;
  const struct {
    const char *what;
    QList<ZipEntry> entries;
    qint64 statedSize;  // what the directory is made to say, 0: the truth
    TUnpackLimits limits;
    const char *reason;
  } cases[] = {
      {"bomb, stated", {{"a.trp", {}, 64 * mb}}, 0, {}, "Der Eintrag a.trp wächst beim Entpacken auf mehr als das 1000-Fache seiner gepackten Größe"},
      {"bomb, understated", {{"a.trp", {}, 64 * mb}}, 20 * mb, {}, "Der Eintrag a.trp wächst beim Entpacken auf mehr als das 1000-Fache seiner gepackten Größe"},
      {"bomb, stated small", {{"a.trp", {}, 64 * mb}}, 1000, {}, "Das Archiv ist beschädigt oder unvollständig"},
      {"entry, stated", {{"a.trp", noise(2 * mb), 0, ZIP_CM_STORE}}, 0, {1 * mb, 8 * mb, 1000, 16 * mb},
       "Der Eintrag a.trp ist entpackt größer als 1 MB"},
      {"entry, understated", {{"a.trp", noise(2 * mb), 0, ZIP_CM_STORE}}, mb / 2, {1 * mb, 8 * mb, 1000, 16 * mb},
       "Das Archiv ist beschädigt oder unvollständig"},
      {"archive, stated", {{"a.trp", noise(mb * 3 / 4)}, {"b.trp", noise(mb * 3 / 4)}}, 0, {1 * mb, 1 * mb, 1000, 16 * mb},
       "Die Einträge des Archivs sind entpackt zusammen größer als 1 MB"},
      {"ratio below its floor", {{"a.trp", {}, 3 * mb}}, 0, {8 * mb, 8 * mb, 2, 4 * mb}, nullptr},
      {"low ratio", {{"a.trp", transportLikeText(200000)}}, 0, {64 * mb, 64 * mb, 2, 1 * mb},
       "Der Eintrag a.trp wächst beim Entpacken auf mehr als das 2-Fache seiner gepackten Größe"},
  };
  const QString archive = dir.filePath(QStringLiteral("x.zip"));
  const QString out = dir.filePath(QStringLiteral("out"));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    writeZip(archive, c.entries);
    if (c.statedSize > 0) stateSize(archive, quint32(c.statedSize));
    QDir(out).removeRecursively();
    TZipExtract extract(archive);
    extract.SetLimits(c.limits);
    int extracted = 0;
    {
      FileSizeLimit cap(20 * mb);
      extracted = extract.Extract(out);
    }
    if (!c.reason) {
      EXPECT_EQ(extracted, int(c.entries.size())) << extract.ErrorText().toStdString();
      continue;
    }
    EXPECT_EQ(extracted, 0);
    EXPECT_EQ(extract.ErrorText(), QString::fromUtf8(c.reason));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  }
}

// A write that fails says why, in German: here a file-size cap (EFBIG), as
// a full disk (ENOSPC, EDQUOT) would; nothing of the entry stays.
TEST(ZipExtractTest, AWriteThatFailsSaysWhy) {
  QTemporaryDir dir;
  writeZip(dir.filePath(QStringLiteral("x.zip")), {{"a.trp", transportLikeText(20000)}});
  TZipExtract extract(dir.filePath(QStringLiteral("x.zip")));
  {
    FileSizeLimit cap(100000);
    EXPECT_EQ(extract.Extract(dir.filePath(QStringLiteral("out"))), 0);
  }
  EXPECT_EQ(extract.ErrorText(),
            QStringLiteral("Der Eintrag a.trp konnte nicht geschrieben werden: Die Datei überschreitet die zulässige Größe"));
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList());
  const struct {
    int number;
    const char *text;
  } texts[] = {{ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
               {EDQUOT, "Das Speicherkontingent auf dem Datenträger ist erschöpft"},
               {EACCES, "Keine Berechtigung"},
               {EROFS, "Der Datenträger ist schreibgeschützt"}};
  for (const auto &t : texts) EXPECT_EQ(systemErrorText(t.number), QString::fromUtf8(t.text));
  EXPECT_TRUE(systemErrorText(4242).startsWith(QStringLiteral("Systemfehler 4242: ")));
}

}  // namespace
