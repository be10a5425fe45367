// Tests of the MS SQL connection texts: the translation of ADO texts and
// UDL files into ODBC connection strings, items set over a line, and the
// masking of passwords.
#include "data/udl_connection_text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/exceptions.h"

namespace {

std::string s(const QString &text) { return text.toStdString(); }

// Fixtures lie in the udl folder under the NMQ_FIXTURES directory.
QString fixture(const char *name) { return QStringLiteral(NMQ_FIXTURES "/udl/") + QLatin1String(name); }

struct TextCase {
  const char *ado;
  const char *odbc;
};

}  // namespace

TEST(OdbcConnectionStringTest, TranslatesAdoTexts) {
  // A known provider, matched in any case, becomes DRIVER={FreeTDS}. User ID, Password, Initial
  // Catalog and Data Source become UID, PWD, Database and Server, and SSPI becomes
  // Trusted_Connection=yes. Persist Security Info is dropped, other items such as Port pass as
  // written, and a text without a Provider gets no DRIVER.
  const TextCase cases[] = {
      {"Provider=SQLOLEDB.1;User ID=sa;Password=geheim;Initial Catalog=kvd;Data Source=srv01",
       "DRIVER={FreeTDS};UID=sa;PWD=geheim;Database=kvd;Server=srv01"},
      {"Provider=SQLNCLI11;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=kvd;Data Source=s",
       "DRIVER={FreeTDS};Trusted_Connection=yes;Database=kvd;Server=s"},
      {"provider=msoledbsql19;data source=s;Port=1433;TDS_Version=7.4",
       "DRIVER={FreeTDS};Server=s;Port=1433;TDS_Version=7.4"},
      // A Driver item (from the extra options) wins over the provider.
      {"Provider=SQLOLEDB.1;Data Source=s;Driver={ODBC Driver 18 for SQL Server}",
       "DRIVER={ODBC Driver 18 for SQL Server};Server=s"},
      // Any other provider is taken as the driver's name.
      {"Provider=Lager Treiber;Data Source=s", "DRIVER={Lager Treiber};Server=s"},
      // Quoted ADO values come out braced, with "}" doubled.
      {"Provider=SQLOLEDB.1;User ID=sa;Password=\"a;b}c\";Application Name='x{y'",
       "DRIVER={FreeTDS};UID=sa;PWD={a;b}}c};Application Name={x{y}"},
      {"Provider=SQLOLEDB.1;Password=\"say \"\"hi\"\"\"", "DRIVER={FreeTDS};PWD=say \"hi\""},
      {"Integrated Security=true;Data Source=s", "Integrated Security=true;Server=s"},
  };
  for (const TextCase &c : cases) {
    // SCOPED_TRACE names the input in any failure, so the failing row of the table can be found.
    SCOPED_TRACE(c.ado);
    EXPECT_EQ(s(odbcConnectionString(QString::fromUtf8(c.ado))), c.odbc);
  }
}

// The line read starts with the provider's value, without its Provider= key. The UTF-16 file with
// a byte order mark and the ANSI one, whose server holds ü, must both decode.
TEST(OdbcConnectionStringTest, ReadsUdlFilesInEitherEncoding) {
  QString line;
  ASSERT_TRUE(readUdlProviderLine(fixture("utf16_bom.udl"), line));
  EXPECT_EQ(s(line),
            "SQLOLEDB.1;Password=\"Ge;heim}\";Persist Security Info=True;User ID=sa;Initial Catalog=kvd;"
            "Data Source=srv01\\prod");
  // Keys match in any case, and a quoted value comes back without its quotes.
  EXPECT_EQ(s(connectionTextValue(line, QStringLiteral("user id"))), "sa");
  EXPECT_EQ(s(connectionTextValue(line, QStringLiteral("Password"))), "Ge;heim}");

  // The file's items keep their order, and the password is braced with its } doubled.
  EXPECT_EQ(s(odbcConnectionString(QStringLiteral("FILE NAME=") + fixture("utf16_bom.udl"))),
            "DRIVER={FreeTDS};PWD={Ge;heim}}};UID=sa;Database=kvd;Server=srv01\\prod");
  // The text's other items are set over the file's line.
  EXPECT_EQ(s(odbcConnectionString(QStringLiteral("File Name=") + fixture("ansi.udl") +
                                   QStringLiteral(";Initial Catalog=Archiv;Driver=FreeTDS"))),
            "DRIVER={FreeTDS};Trusted_Connection=yes;Database=Archiv;Server=grün01");

  EXPECT_FALSE(readUdlProviderLine(fixture("missing.udl"), line));
  // Translating, unlike reading, throws, with a message that names the path.
  try {
    odbcConnectionString(QStringLiteral("File Name=") + fixture("missing.udl"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("UDL-Datei ") + fixture("missing.udl") + QStringLiteral(" nicht gefunden."));
  }
}

// A key already present is replaced in place, taking the new item's spelling, and a new key is
// appended. Keys match regardless of case and spaces (UserID replaces User ID), a quoted value
// stays whole, and an empty text changes nothing.
TEST(ConnectionTextTest, ItemsAreSetOverALine) {
  const QString line = QStringLiteral("SQLOLEDB.1;Password=alt;User ID=sa;Data Source=s");
  EXPECT_EQ(s(setConnectionTextValues(line, QStringLiteral("password=neu;Connect Timeout=5"))),
            "SQLOLEDB.1;password=neu;User ID=sa;Data Source=s;Connect Timeout=5");
  EXPECT_EQ(s(setConnectionTextValues(line, QStringLiteral("UserID=\"a;b\""))),
            "SQLOLEDB.1;Password=alt;UserID=\"a;b\";Data Source=s");
  EXPECT_EQ(s(setConnectionTextValues(line, QString())), s(line));
}

// Only the value becomes ***, and the spaces around it stay. Quoted or braced values go whole,
// Pass word and pwd count as password keys, and an empty value is masked too.
TEST(ConnectionTextTest, PasswordsAreMasked) {
  const TextCase cases[] = {
      {"SQLOLEDB.1;Password=geheim;User ID=sa", "SQLOLEDB.1;Password=***;User ID=sa"},
      {"Provider=X; password = \"a;b\" ;UID=u", "Provider=X; password = *** ;UID=u"},
      {"DRIVER={FreeTDS};PWD={x;y}}z};Server=s", "DRIVER={FreeTDS};PWD=***;Server=s"},
      {"Pass word=x;pwd=;Data Source=s", "Pass word=***;pwd=***;Data Source=s"},
      {"User ID=sa;Data Source=s", "User ID=sa;Data Source=s"},
  };
  for (const TextCase &c : cases) {
    SCOPED_TRACE(c.ado);
    EXPECT_EQ(s(maskConnectionText(QString::fromUtf8(c.ado))), c.odbc);
  }
}
