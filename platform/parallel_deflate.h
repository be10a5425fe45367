// A libzip data source that hands the archive one file already deflated:
// the file is read in chunks of 1 MiB, a round of chunks is compressed side
// by side on worker threads (each chunk primed with the 32 KiB before it),
// and the pieces join into one deflate stream that every zip reader reads
// as one. Memory stays at two chunks per worker whatever the file's size.
#pragma once

#include <QString>

struct zip;
struct zip_source;

// Files smaller than this are left to libzip's own single-threaded deflate.
inline constexpr long long parallelDeflateMinSize = 2LL << 20;

// Creates a source for the file at the given deflate level, to be added
// with zip_file_add and ZIP_CM_DEFLATE; the archive then owns it. The entry
// gets the file's size, modification time and Unix mode as libzip's own
// file source gives them. On failure answers nullptr and sets errorText.
// A read error while the archive is written fails zip_close with it.
zip_source *parallelDeflateSource(zip *archive, const QString &fileName, int level, QString &errorText);
