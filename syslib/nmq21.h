/* Public interface of the system library libnmq21.so (index 21): the two
 * compatibility answers that the program's loader compares with its own, and
 * the SQL dialect converter. Plain C, bound at run time by name.
 *
 * Texts are zero-terminated UTF-8. A text that the library returns through
 * sqlConvert belongs to the caller, who releases it with nmqFreeText and
 * never with any other allocator. */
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
 * unchanged. Stores a newly allocated text in *result, to be released with
 * nmqFreeText. Malformed SQL is no error: what cannot be matched stays as it
 * is. When the library cannot produce a result (out of memory) it stores
 * NULL in *result. A NULL statement counts as an empty text. */
NMQ21_API void sqlConvert(char **result, const char *statement, int32_t mode);

/* Releases a text returned by sqlConvert; NULL is ignored. */
NMQ21_API void nmqFreeText(char *text);

#ifdef __cplusplus
}
#endif

#endif /* NMQ21_H */
