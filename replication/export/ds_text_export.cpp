// Delimited and fixed-width text export of a datasource's shown fields.
#include "replication/export/ds_text_export.h"

#include <memory>
#include <vector>

#include "data/datasource.h"
#include "foundation/clipboard.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_dialogs.h"
#include "foundation/message_output.h"
#include "foundation/prot_file.h"
#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "foundation/txt_file.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/exceptions.h"

namespace {

bool isStringType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftFixedWideChar;
}
bool isFloatType(TFieldType type) {
  return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}
// Only these integer types and ftFloat are right-aligned in fixed width; currency and BCD values
// are padded on the right.
bool isRightAligned(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftFloat;
}

QString withoutLineBreaks(QString text, const QString &lineEnd) {
  // CRLF is replaced first so that a pair becomes one blank: "a\r\nb" gives "a b", not two blanks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  if (!lineEnd.isEmpty()) text.replace(lineEnd, QStringLiteral(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

// Where the lines go: a text file or the text for the clipboard, and the
// protocol that counts them.
class TextTarget {
 public:
  TextTarget(const QString &fileName, const QString &dialogFolder) : name_(fileName) {
    // Without a name, the text goes to temp.txt in the user path.
    if (name_.isEmpty()) name_ = gloParamStr(QStringLiteral("GloUserPath")) + QStringLiteral("temp.txt");
    // The name "clipboard", in any letter case, sends the text to the clipboard instead of a file.
    clipboard_ = name_.toLower() == QStringLiteral("clipboard");
    // With a dialog folder the user picks the file; a cancel leaves the name empty and chosen()
    // false.
    if (!clipboard_ && !dialogFolder.isEmpty())
      name_ = selectFileToSave(nullptr, QStringLiteral("Speichern unter"), dialogFolder, name_,
                               QStringLiteral("Text-Dateien"), QStringLiteral("txt"));
  }
  bool chosen() const { return !name_.isEmpty(); }

  // Opens the file and, with protocol, the run protocol. False when the
  // file cannot be opened.
  bool open(bool append, bool dos, TnmqDatasource *datasource, bool withProtocol, const QString &title) {
    dos_ = dos;
    if (!clipboard_) {
      try {
        // A throwing constructor or a file that reports not open answers false.
        file_ = std::make_unique<TTxtFile>(name_, !append, false, append, false, false);
      } catch (const Exception &) {
        return false;
      }
      if (!file_->bOpen) return false;
    }
    if (withProtocol) {
      QString protocolName;
      // The clipboard target names its protocol after "clipboard".
      BuildProtocolFileName(clipboard_ ? QStringLiteral("clipboard") : name_, gloParamStr(QStringLiteral("GloProtPath")),
                            protocolName);
      OpenProtocol(protocol_, protocolName, title, datasource->objectName(), name_,
                   gloParamStr(QStringLiteral("GloUserCaption")), datasource->GetInternLastSQL(), true, false);
    }
    return true;
  }

  // A header line is not counted.
  void write(const QString &line, bool counted) {
    // The clipboard collects the text; a DOS code page writes each line converted to OEM bytes.
    if (clipboard_) text_ += line;
    else if (dos_) checkWritten(file_->WriteBytes(ansiToOem(line)));
    else checkWritten(file_->Write(line));
    // Only counted lines raise the protocol's line count.
    if (counted && protocol_) ++protocol_->LinesProcessed;
  }

  // False, with the error shown, when the file or the protocol did not
  // reach the disk whole.
  bool close() {
    QString failed;
    // A failed file close is reported before a failed protocol close, and only one failure is
    // shown.
    if (clipboard_) copyToClipboard(text_);
    else if (file_ && !file_->Close()) failed = name_;
    if (protocol_ && !protocol_->CloseProtocol(false) && failed.isEmpty()) failed = protocol_->sFileName;
    if (failed.isEmpty()) return true;
    showError(writeFailure(failed));
    return false;
  }

 private:
  static QString writeFailure(const QString &name) {
    return QStringLiteral("Fehler beim Schreiben in die Datei ") + name;
  }
  void checkWritten(qint64 written) {
    // A negative count is a failed write; the exception ends the loop in writeLines.
    if (written < 0) throw Exception(writeFailure(name_));
  }

  QString name_;
  bool clipboard_ = false;
  bool dos_ = false;
  std::unique_ptr<TTxtFile> file_;
  std::unique_ptr<TProtFile> protocol_;
  QString text_;
};

struct Separators {
  QString decimal, field, lineEnd, quote, separatorQuote;
};

Separators separators(const QString &decimal, const QString &field, const QString &lineEnd, const QString &quote) {
  Separators s;
  // The defaults are decimal ",", field ";" and, for an empty line end or "#13#10", CRLF.
  s.decimal = decimal.isEmpty() ? QStringLiteral(",") : decimal;
  s.field = SeparatorByName(field.isEmpty() ? QStringLiteral(";") : field);
  s.lineEnd = lineEnd.isEmpty() || lineEnd == QStringLiteral("#13#10") ? QStringLiteral("\r\n") : SeparatorByName(lineEnd);
  s.quote = SeparatorByName(quote);
  // A value holding the field separator needs some quote, so a double quote stands in when none is
  // given.
  s.separatorQuote = s.quote.isEmpty() ? QStringLiteral("\"") : s.quote;
  return s;
}

// Example: " DOS850" counts as DOS after trimming; any other code page writes through Write.
bool isDos(const QString &codePage) { return codePage.trimmed().startsWith(QStringLiteral("DOS"), Qt::CaseInsensitive); }

// The shown fields of the datasource.
std::vector<TField *> shownFields(TnmqDatasource *datasource) {
  // Field states are saved first so that states reflects the current visibility; a field past its
  // end counts as hidden.
  datasource->SaveFieldStates();
  const auto &states = datasource->FieldStates();
  std::vector<TField *> fields;
  TDataSet *data = datasource->DataSet();
  for (int i = 0; i < data->FieldCount(); ++i)
    if (size_t(i) < states.size() && states[size_t(i)]) fields.push_back(data->Fields()[i]);
  return fields;
}

// The field's text as both exports take it.
QString fieldText(const TField *field, const QString &decimal) {
  // Blobs give their stored text, and other fields their display text.
  QString text = field->IsBlob() ? field->AsString() : field->DisplayText();
  if (isFloatType(field->DataType())) {
    // Both '.' and ',' become the decimal separator: "3.5" with decimal "," gives "3,5".
    text.replace(QLatin1Char('.'), decimal);
    text.replace(QLatin1Char(','), decimal);
  }
  return text;
}

// The text enclosed in the quote, a quote inside it doubled so that a
// reader finds the value's end.
QString enclosed(QString text, const QString &quote) {
  if (quote.isEmpty()) return text;
  // Example with the quote '"': a"b becomes "a""b".
  return quote + text.replace(quote, quote + quote) + quote;
}

QString delimitedValue(const TField *field, const Separators &s) {
  const QString text = withoutLineBreaks(fieldText(field, s.decimal), s.lineEnd);
  // Text holding the field separator is always quoted, falling back to the double quote. Strings
  // and blobs otherwise use the given quote, which may be none.
  if (!s.field.isEmpty() && text.contains(s.field)) return enclosed(text, s.separatorQuote);
  if (isStringType(field->DataType()) || field->IsBlob()) return enclosed(text, s.quote);
  return text;
}

// Writes the header line (when given) and one line per record with the
// wait cursor on, then closes the target. An error while writing is shown
// and answers False.
template <class LineOf>
bool writeLines(TnmqDatasource *datasource, TextTarget &target, bool withHeader,
                const QString &header, const QString &lineEnd, LineOf lineOf) {
  bool ok = true;
  // The wait cursor stays on until the target has been closed.
  hourGlassOn();
  try {
    if (withHeader) target.write(header + lineEnd, false);
    TDataSet *data = datasource->DataSet();
    // This moves the dataset cursor from the first record to the end.
    for (data->First(); !data->Eof(); data->Next()) target.write(lineOf() + lineEnd, true);
  } catch (const Exception &e) {
    showError(e.Message());
    ok = false;
  }
  // A write that failed at once was shown already; one that failed in the
  // final flush is shown by close.
  if (!target.close()) ok = false;
  // This is reached after an error too, so the target is closed and the cursor reset either way.
  hourGlassOff();
  return ok;
}

}  // namespace

bool exportDsDelimited(TnmqDatasource *datasource, const QString &fileName, const QString &dialogFolder,
                       const QString &decimalSeparator, const QString &fieldSeparator, const QString &lineEnd,
                       const QString &codePage, const QString &quote, bool headerLine, bool append,
                       bool withProtocol, const QString &protocolTitle) {
  // Nothing to export or a cancelled dialog answers true; only a target that cannot be opened or a
  // write error answers false.
  if (!datasource || !datasource->DataSet()) return true;
  const std::vector<TField *> fields = shownFields(datasource);
  TextTarget target(fileName, dialogFolder);
  if (!target.chosen()) return true;
  const Separators s = separators(decimalSeparator, fieldSeparator, lineEnd, quote);
  const QString title = protocolTitle.isEmpty() ? QStringLiteral("Datasource-Export") : protocolTitle;
  if (!target.open(append, isDos(codePage), datasource, withProtocol, title)) return false;
  QString header;
  if (headerLine) {
    QStringList names;
    // Header names are quoted only when they hold the field separator.
    for (const TField *f : fields)
      names << (f->FieldName().contains(s.field) ? enclosed(f->FieldName(), s.separatorQuote) : f->FieldName());
    header = names.join(s.field);
  }
  return writeLines(datasource, target, headerLine, header, s.lineEnd, [&] {
    QStringList values;
    for (const TField *f : fields) values << delimitedValue(f, s);
    return values.join(s.field);
  });
}

bool exportDsFixed(TnmqDatasource *datasource, const QString &fileName, const QString &dialogFolder,
                   const QString &decimalSeparator, const QString &fieldSeparator, const QString &lineEnd,
                   const QString &codePage, int textWidth, bool headerLine, bool append, bool withProtocol) {
  if (!datasource || !datasource->DataSet()) return true;
  const std::vector<TField *> fields = shownFields(datasource);
  TextTarget target(fileName, dialogFolder);
  if (!target.chosen()) return true;
  // Fixed width uses no quotes.
  const Separators s = separators(decimalSeparator, fieldSeparator, lineEnd, QString());
  if (!target.open(append, isDos(codePage), datasource, withProtocol, QStringLiteral("Datasource-Export (Fix)")))
    return false;
  const bool empty = datasource->DataSet()->RecordCount() == 0;
  std::vector<int> widths;
  for (const TField *f : fields) {
    // String fields take their declared size and other fields 12 characters. When the dataset is
    // empty, blobs take textWidth (100 when it is not positive) and the rest 0.
    if (isStringType(f->DataType())) widths.push_back(f->Size());
    else if (!empty) widths.push_back(12);
    else widths.push_back(f->IsBlob() ? (textWidth > 0 ? textWidth : 100) : 0);
  }
  auto cell = [&](size_t i, QString text) {
    text = withoutLineBreaks(text, s.lineEnd);
    // Line ends and separators are removed so that they cannot break a row or shift a column.
    if (!s.lineEnd.isEmpty()) text.remove(s.lineEnd);
    if (!s.field.isEmpty()) text.remove(s.field);
    return isRightAligned(fields[i]->DataType()) ? padLeftBlanks(text, widths[i]) : padRightBlanks(text, widths[i]);
  };
  QString header;
  if (headerLine) {
    QStringList names;
    // Header names are padded to the same widths as the values of their column.
    for (size_t i = 0; i < fields.size(); ++i) names << cell(i, fields[i]->FieldName());
    header = names.join(s.field);
  }
  return writeLines(datasource, target, headerLine, header, s.lineEnd, [&] {
    QStringList values;
    // Values use the same decimal replacement as the delimited export.
    for (size_t i = 0; i < fields.size(); ++i) values << cell(i, fieldText(fields[i], s.decimal));
    return values.join(s.field);
  });
}
