/* Public interface of the system library libnmq21.so (index 21): the two
 * compatibility answers that the program's loader compares with its own, the
 * SQL dialect converter, plain text from RTF, the column type of a field
 * kind and the statement that creates a table for a list of fields. Plain
 * C, bound at run time by name.
 *
 * Texts are zero-terminated UTF-8, read as they are: a leading byte order
 * mark is a character of the text. A text that the library returns through
 * a char ** argument belongs to the caller, who releases it with
 * nmqFreeText and never with any other allocator. No exception leaves the
 * library, and nothing is shown on screen. */
#ifndef NMQ21_H
#define NMQ21_H

#include <stdint.h>

#if defined(NMQ21_BUILDING)
#define NMQ21_API __attribute__((visibility("default")))
#else
#define NMQ21_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Build facts: 1 for code 21 (memory manager), 2006 for 22 (compiler
 * version), 2 for 23 (Oracle access component), 65535 for any other code. */
NMQ21_API uint16_t CompileInfo(uint16_t code);

/* Version texts: "6.20.0.11" for codes 122 and 123, "1.0" for 124, "" for
 * any other code. The pointer stays valid while the library is loaded; the
 * caller copies the text and frees nothing. */
NMQ21_API const char *getCompVersion(uint16_t code);

/* Converts statement from the Oracle dialect into the MS SQL Server dialect
 * (mode 1) or the MS Access dialect (mode 2); any other mode hands it back
 * unchanged. A leading byte order mark stays in front of the result; the
 * modes convert the statement behind it. Stores a newly allocated text in *result, to be released with
 * nmqFreeText. Malformed SQL is no error: what cannot be matched stays as it
 * is. When the library cannot produce a result (out of memory) it stores
 * NULL in *result. A NULL statement counts as an empty text. */
NMQ21_API void sqlConvert(char **result, const char *statement, int32_t mode);

/* Converts an RTF text into plain text: "\par" and "\line" become CR LF
 * (a final "\par" too), "\tab" a tab; "\'hh" is read in the code page of
 * "\ansicpg" (1252 without one), "\uN" as the character N; no zero
 * character is given ("\'00", "\u0", or one that the code page's decoder
 * makes of other bytes), so the whole text reaches the caller. Font and colour
 * tables, style sheet, document information, pictures, objects and every
 * "\*" destination are skipped. A text that does not begin with "{\rtf"
 * (after a byte order mark, which stays in front of the result) comes back
 * unchanged; unbalanced braces end the text quietly. Stores a
 * newly allocated text in *result (NULL when out of memory). A NULL rtf
 * counts as an empty text. */
NMQ21_API void RtfToText(char **result, const char *rtf);

/* Kinds of a field, numbered as the dataset's field types. The kinds with
 * a column type come first; the further kinds, and any other number, have
 * none. */
#define NMQ21_FIELD_UNKNOWN 0
#define NMQ21_FIELD_STRING 1
#define NMQ21_FIELD_SMALLINT 2
#define NMQ21_FIELD_INTEGER 3
#define NMQ21_FIELD_WORD 4
#define NMQ21_FIELD_BOOLEAN 5
#define NMQ21_FIELD_FLOAT 6
#define NMQ21_FIELD_DATE 9
#define NMQ21_FIELD_TIME 10
#define NMQ21_FIELD_DATETIME 11
#define NMQ21_FIELD_BLOB 15
#define NMQ21_FIELD_MEMO 16
#define NMQ21_FIELD_FIXEDCHAR 23
#define NMQ21_FIELD_WIDESTRING 24
#define NMQ21_FIELD_ORABLOB 30
#define NMQ21_FIELD_ORACLOB 31
/* Kinds without a column type. */
#define NMQ21_FIELD_CURRENCY 7
#define NMQ21_FIELD_BCD 8
#define NMQ21_FIELD_BYTES 12
#define NMQ21_FIELD_VARBYTES 13
#define NMQ21_FIELD_AUTOINC 14
#define NMQ21_FIELD_LARGEINT 25
#define NMQ21_FIELD_GUID 35

/* Dialects of the column types. */
#define NMQ21_DIALECT_ORACLE 1
#define NMQ21_DIALECT_ACCESS 2
#define NMQ21_DIALECT_MSSQL 3

/* Stores in *result the column type of a field of that kind and size (the
 * length of a text field) in dialect, newly allocated:
 *
 *   kind                              Oracle         Access     MS SQL
 *   SMALLINT, INTEGER, WORD           number         integer    int
 *   FLOAT                             number         double     float
 *   STRING, FIXEDCHAR, WIDESTRING     varchar(n)     text(n)    varchar(n)
 *   DATE, TIME, DATETIME              date           datetime   datetime
 *   MEMO, BLOB, ORABLOB, ORACLOB      varchar(2000)  memo       text
 *   BOOLEAN                           varchar(1)     text(1)    varchar(1)
 *
 * Any other kind or dialect gives the empty text. */
NMQ21_API void SqlColumnType(char **result, int32_t kind, int32_t size, int32_t dialect);

/* A field of the table that CreateTableStrucFromDatasource declares. */
typedef struct nmq21Field {
  const char *name; /* UTF-8; NULL counts as empty */
  int32_t kind;     /* NMQ21_FIELD_... */
  int32_t size;     /* length of a text field */
} nmq21Field;

/* Builds the statement that creates table with the count fields, lines
 * separated by CR LF:
 *
 *   create table owner.tab ( \r\n  NAME type,\r\n  ...,\r\n
 *     constraint tab_pk primary key (KEY1, KEY2) )
 *
 * Column names are the field names made plain identifiers: German umlauts
 * and "ß" written out, every character other than A-Z, a-z, 0-9 and "_"
 * replaced by "_" (runs of "_" become one), at most 30 characters, names
 * equal but for letter case all numbered "_1", "_2" in their order, a
 * number being passed over when another column has its name: no two
 * columns are equal, ignoring case. The key names its columns the same
 * way. The key is keyFieldsIn (";"-separated field names, each read
 * without blanks around it, separators at its end allowed; a field spelt
 * exactly so, then one spelt so but for blanks around its name, else one
 * that differs in letter case); without one and with firstFieldAsKey non-zero it is the first
 * field, whose name *keyFields then receives. Without a key the constraint line is left out. The
 * constraint is named after the part of the table name behind its first
 * ".".
 *
 * Stores three newly allocated texts: *statement (empty on failure),
 * *keyFields (keyFieldsIn, or the first field's name as above) and
 * *message: empty on success, else the first of these that applies:
 *
 *   Ungültiger Tabellenname "<table>": ...  the table name is not an
 *       identifier (letters, digits, "_", "$", "#", beginning with a letter
 *       or "_", optionally owner-qualified; nothing after it, not even a
 *       line break)
 *   Keine Felder für die Tabelle <table>     no fields
 *   Feld ohne Namen an Position <n>          field n (from 1) has a NULL,
 *                                            empty or blank name
 *   falscher Datentyp <name>                 the field's kind has no type
 *                                            in dialect
 *   Der Feldname "<name>" an Position <n> ergibt keinen gültigen
 *   Spaltennamen: ...                        the column made of field n
 *                                            would not begin with a
 *                                            letter or "_"
 *   Leerer Eintrag in den Schlüsselfeldern "<keyFieldsIn>"
 *                                            a key entry is blank
 *
 * Of the faults of fields, the first field with one is reported.
 * When the library cannot produce a result (out of memory) it stores NULL
 * in all three. NULL texts count as empty; a NULL fields array or a
 * negative count as no fields. */
NMQ21_API void CreateTableStrucFromDatasource(char **statement, char **keyFields, char **message,
                                              const char *table, const char *keyFieldsIn,
                                              const nmq21Field *fields, int32_t count,
                                              int32_t firstFieldAsKey, int32_t dialect);

/* Releases a text returned by this library; NULL is ignored. */
NMQ21_API void nmqFreeText(char *text);

#ifdef __cplusplus
}
#endif

#endif /* NMQ21_H */
