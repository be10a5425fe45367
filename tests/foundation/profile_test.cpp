// User profiles in memory: the blob bytes (golden files), damaged blobs,
// typed reads through a master, misuse, and the file storage.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/custom_profile.h"
#include "foundation/nmq_exceptions.h"
#include "platform/stream_exceptions.h"
#include "platform/ui_service.h"

#include "profile_golden.h"

namespace {

// A profile whose storage is a byte array: Load reads it, Save writes it.
class MemoryProfile : public TnmqCustomProfile {
 public:
  // stored is both the source that Load reads and the target that Save writes. saves counts Save
  // calls, and events records the four open and close hooks in the order they fire.
  QByteArray stored;
  int saves = 0;
  QStringList events;

  MemoryProfile() {
    OnBeforeOpen = [this](QObject *) { events << QStringLiteral("beforeOpen"); };
    OnAfterOpen = [this](QObject *) { events << QStringLiteral("afterOpen"); };
    OnBeforeClose = [this](QObject *) { events << QStringLiteral("beforeClose"); };
    OnAfterClose = [this](QObject *) { events << QStringLiteral("afterClose"); };
  }
  // Closing with closeDiscarding keeps destruction from calling Save.
  ~MemoryProfile() override { closeDiscarding(); }

 protected:
  void Load() override {
    QBuffer buffer(&stored);
    buffer.open(QIODevice::ReadOnly);
    // The whole of stored is read. An empty array is what a never-saved profile loads from.
    LoadFromStream(buffer);
  }
  double GetVersion() override { return 2.5; }
  void Save() override {
    ++saves;
    // Clearing first makes stored exactly the newly written blob.
    stored.clear();
    QBuffer buffer(&stored);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
  }
};

// Serialises the current entries straight to a buffer, bypassing Save, so saves and stored stay
// unchanged.
QByteArray savedBytes(TnmqCustomProfile &profile) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  profile.SaveToStream(buffer);
  return bytes;
}

template <typename F>
QString raisedText(F f) {
  try {
    f();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QStringLiteral("<none>");
}

// Each stage is compared with its golden file. For WriteString, the third argument "a;b" is the
// extra part of the key and "Größe" is the value.
TEST(ProfileBlobTest, WritesTheGoldenBytes) {
  MemoryProfile profile;
  profile.Open();
  EXPECT_EQ(savedBytes(profile), goldenProfileBlob("empty.bin"));
  profile.WriteBool(QStringLiteral("Grid"), QStringLiteral("Width"), QString(), true);
  EXPECT_EQ(savedBytes(profile), goldenProfileBlob("bool_true.bin"));
  profile.WriteInteger(QStringLiteral("Grid"), QStringLiteral("Height"), QString(), -2);
  profile.WriteString(QStringLiteral("Maske"), QStringLiteral("Filter"), QStringLiteral("a;b"),
                      QStringLiteral("Größe"));
  EXPECT_EQ(savedBytes(profile), goldenProfileBlob("mixed.bin"));
}

TEST(ProfileBlobTest, ReadsTheGoldenBytesBack) {
  MemoryProfile profile;
  profile.stored = goldenProfileBlob("mixed.bin");
  profile.Open();
  EXPECT_EQ(profile.Version(), 2.5);
  ASSERT_EQ(profile.Entries().Count(), 3);
  EXPECT_EQ(profile.Entries().Items(2)->Extra, QStringLiteral("a;b"));
  // Section, ident and extra are matched case-insensitively, as "grid", "WIDTH" and "A;B" show.
  // Items(2) is the string entry, so entries keep their write order after a load.
  EXPECT_TRUE(profile.ReadBool(QStringLiteral("grid"), QStringLiteral("WIDTH"), QString(), false));
  EXPECT_EQ(profile.ReadInteger(QStringLiteral("Grid"), QStringLiteral("Height"), QString(), 0), -2);
  EXPECT_EQ(profile.ReadString(QStringLiteral("Maske"), QStringLiteral("Filter"), QStringLiteral("A;B"), {}),
            QStringLiteral("Größe"));
  EXPECT_EQ(profile.Entries().Items(2)->Size(), 6);  // five characters and the 0 byte
}

TEST(ProfileBlobTest, DamagedBlobsLoadUpToTheDamage) {
  // Each tail is cut or damaged at the point its name gives. Reading must stop there and keep the
  // one good entry in front of it. An empty blob yields no entries and no error.
  const QByteArray good = goldenProfileBlob("bool_true.bin").chopped(4);  // one entry, no end mark
  struct Case {
    const char *name;
    QByteArray tail;
  } cases[] = {
      {"no end mark", QByteArray()},
      {"end inside a key length", QByteArray("\x05\x00", 2)},
      {"negative key length", QByteArray("\xff\xff\xff\xff", 4)},
      {"key beyond the end", QByteArray("\xff\xff\xff\x7fGrid", 8)},
      {"key without two separators", QByteArray("\x04\x00\x00\x00Grid\x02\x01\x00\x00\x00\x01", 14)},
      {"negative size", QByteArray("\x04\x00\x00\x00G;W;\x06\xfe\xff\xff\xff", 13)},
      {"size beyond the end", QByteArray("\x04\x00\x00\x00G;W;\x06\xff\xff\xff\x7f" "abc", 16)},
      {"end inside the type", QByteArray("\x04\x00\x00\x00G;W;", 8)},
  };
  for (const Case &c : cases) {
    TnmqProfileList list;
    readProfileBlob(good + c.tail, list);
    ASSERT_EQ(list.Count(), 1) << c.name;
    // KeyText joins section, ident and extra with a ';' after each part, so an empty extra still
    // leaves a trailing ';'.
    EXPECT_EQ(list.Items(0)->KeyText(), QStringLiteral("Grid;Width;")) << c.name;
  }
  TnmqProfileList list;
  readProfileBlob(QByteArray(), list);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ProfileBlobTest, KeepsUnknownTypesAndReadsAnyNonZeroByteAsTrue) {
  // The blob holds a bool entry, an entry of a type the reader does not know, and the end mark.
  // Saving it back must give identical bytes, so the unknown entry is kept verbatim.
  const QByteArray blob("\x04\x00\x00\x00" "a;b;" "\x02\x01\x00\x00\x00\x07"
                        "\x04\x00\x00\x00" "c;d;" "\x09\x00\x00\x00\x00"
                        "\x00\x00\x00\x00", 31);
  MemoryProfile profile;
  profile.stored = blob;
  profile.Open();
  EXPECT_TRUE(profile.ReadBool(QStringLiteral("a"), QStringLiteral("b"), QString(), false));
  ASSERT_EQ(profile.Entries().Count(), 2);
  EXPECT_EQ(profile.Entries().Items(1)->Type(), 9);
  EXPECT_EQ(savedBytes(profile), blob);
}

// Reading a string entry as an integer shows one box naming section, ident and extra joined by " -
// ", and returns the default 42. The entry is untouched, so the string read still works. Size 4
// for "abc" is three characters and the 0 byte.
TEST(ProfileTest, WrongTypeShowsTheBoxAndGivesTheDefault) {
  ScriptedUiGuard ui;
  MemoryProfile profile;
  profile.Open();
  profile.WriteString(QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("E"), QStringLiteral("abc"));
  EXPECT_EQ(profile.FindEntry(QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("E"))->Size(), 4);
  EXPECT_EQ(profile.ReadInteger(QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("E"), 42), 42);
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].message.text, QStringLiteral("Falscher Datentyp: S - I - E"));
  EXPECT_EQ(profile.ReadString(QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("E"), {}),
            QStringLiteral("abc"));
}

TEST(ProfileTest, MasterIsReadFirstAndNeverWritten) {
  struct Case {
    bool override, ownEntry;
    const char *expected;
  } cases[] = {{true, true, "y"}, {false, true, "x"}, {true, false, "x"}, {false, false, "x"}};
  for (const Case &c : cases) {
    MemoryProfile master, profile;
    master.Open();
    master.WriteString(QStringLiteral("S"), QStringLiteral("I"), QString(), QStringLiteral("x"));
    profile.SetMaster(&master);
    profile.SetOverrideMaster(c.override);
    profile.Open();
    if (c.ownEntry) profile.WriteString(QStringLiteral("S"), QStringLiteral("I"), QString(), QStringLiteral("y"));
    EXPECT_EQ(profile.ReadString(QStringLiteral("S"), QStringLiteral("I"), QString(), QStringLiteral("d")),
              QLatin1String(c.expected))
        << c.override << c.ownEntry;
    EXPECT_EQ(master.ReadString(QStringLiteral("S"), QStringLiteral("I"), QString(), {}), QStringLiteral("x"));
  }
  MemoryProfile profile;
  {
    MemoryProfile master;
    profile.SetMaster(&master);
  }
  // Destroying the master clears the profile's Master pointer, so it never points at a freed
  // master.
  EXPECT_EQ(profile.Master(), nullptr);
}

// A closed profile raises the same text for reads and writes. SetReadOnly has no effect once the
// profile is open.
TEST(ProfileTest, MisuseRaisesItsTexts) {
  MemoryProfile profile;
  const QString closed = QStringLiteral("Profil kann nicht gelesen werden: Profil nicht geöffnet");
  EXPECT_EQ(raisedText([&] { profile.ReadBool(QStringLiteral("S"), QStringLiteral("I"), {}, false); }), closed);
  EXPECT_EQ(raisedText([&] { profile.WriteBool(QStringLiteral("S"), QStringLiteral("I"), {}, false); }), closed);
  profile.SetReadOnly(true);
  profile.Open();
  profile.SetReadOnly(false);  // ignored while open
  EXPECT_TRUE(profile.ReadOnly());
  EXPECT_EQ(raisedText([&] { profile.WriteInteger(QStringLiteral("S"), QStringLiteral("I"), {}, 1); }),
            QStringLiteral("Profil ist Schreibgeschützt"));

  struct ShortWrite : MemoryProfile {
    // A WriteData answer of 3 for an integer write is treated as a failed write. It raises the
    // wrong-type-or-size text.
    int WriteData(const QString &, const QString &, const QString &, quint8, const QByteArray &) override {
      return 3;
    }
  } shortWrite;
  shortWrite.Open();
  EXPECT_EQ(raisedText([&] { shortWrite.WriteInteger(QStringLiteral("S"), QStringLiteral("I"), {}, 1); }),
            QStringLiteral("Der Versuch ins Profil zu schreiben ist gescheitert: Falscher Datentyp oder "
                           "falsche Datengröße"));
}

// Close(true) discards: Save is not called, DiscardOnClose stays set and stored stays empty. The
// entries remain readable in memory until the next Open reloads stored and replaces them.
// Close(false) calls Save once, and the saved blob is that one entry followed by the bytes of an
// empty profile. Every open and close fires its before and after hook. The third Open adds two
// events, and SetActive(true) on an already open profile adds none, which makes ten.
TEST(ProfileTest, CloseSavesUnlessDiscardedOrReadOnlyAndKeepsTheEntries) {
  MemoryProfile profile;
  profile.Open();
  profile.WriteBool(QStringLiteral("S"), QStringLiteral("I"), QString(), true);
  profile.Close(true);
  EXPECT_EQ(profile.saves, 0);
  EXPECT_TRUE(profile.DiscardOnClose());
  EXPECT_TRUE(profile.EntryExists(QStringLiteral("s"), QStringLiteral("i"), QString()));
  EXPECT_EQ(profile.stored, QByteArray());
  profile.Open();  // loads the stored (empty) blob again
  EXPECT_FALSE(profile.EntryExists(QStringLiteral("S"), QStringLiteral("I"), QString()));
  profile.WriteBool(QStringLiteral("S"), QStringLiteral("I"), QString(), true);
  profile.Close(false);
  EXPECT_EQ(profile.saves, 1);
  EXPECT_EQ(profile.stored, goldenProfileBlob("empty.bin").prepend(QByteArray("\x04\x00\x00\x00S;I;\x02\x01\x00\x00\x00\x01", 14)));
  EXPECT_EQ(profile.events, QStringList({"beforeOpen", "afterOpen", "beforeClose", "afterClose", "beforeOpen",
                                         "afterOpen", "beforeClose", "afterClose"}));
  profile.Open();
  profile.SetActive(true);  // no second load
  EXPECT_EQ(profile.events.size(), 10);
}

// Three Col entries differ only in their extra. DeleteEntry matches case-insensitively and removes
// only the one with extra "2". DeleteEntries removes every Col entry whatever its extra, leaving
// Row alone.
TEST(ProfileTest, DeleteEntriesRemovesEveryExtra) {
  MemoryProfile profile;
  profile.Open();
  for (const char *extra : {"1", "2", ""})
    profile.WriteBool(QStringLiteral("Grid"), QStringLiteral("Col"), QLatin1String(extra), true);
  profile.WriteBool(QStringLiteral("Grid"), QStringLiteral("Row"), QString(), true);
  profile.DeleteEntry(QStringLiteral("GRID"), QStringLiteral("col"), QStringLiteral("2"));
  EXPECT_EQ(profile.Entries().Count(), 3);
  profile.DeleteEntries(QStringLiteral("grid"), QStringLiteral("COL"));
  ASSERT_EQ(profile.Entries().Count(), 1);
  EXPECT_EQ(profile.Entries().Items(0)->Ident, QStringLiteral("Row"));
}

// SaveToFile works on the open profile. Close(true) then keeps Save from touching stored.
// LoadFromFile needs no Open, and ReadOnly follows the file's owner write bit.
TEST(ProfileFileTest, ReadOnlyFollowsTheOwnerWriteBit) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("user.prf"));
  MemoryProfile profile;
  profile.Open();
  profile.WriteString(QStringLiteral("S"), QStringLiteral("I"), QString(), QStringLiteral("abc"));
  profile.SaveToFile(name);
  profile.Close(true);

  MemoryProfile reader;
  reader.LoadFromFile(name);
  EXPECT_FALSE(reader.ReadOnly());
  EXPECT_TRUE(reader.EntryExists(QStringLiteral("S"), QStringLiteral("I"), QString()));

  QFile::setPermissions(name, QFileDevice::ReadOwner);
  reader.LoadFromFile(name);
  EXPECT_TRUE(reader.ReadOnly());
  EXPECT_EQ(raisedText([&] { reader.SaveToFile(name); }),
            QStringLiteral("Profildatei ist als Schreibgeschützt markiert"));
  // The write bit is restored before the missing-file check, which must raise EFOpenError.
  QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_THROW(reader.LoadFromFile(dir.filePath(QStringLiteral("missing.prf"))), EFOpenError);
}

}  // namespace
