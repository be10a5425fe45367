// Archives built entry by entry, as a hostile or careless peer might write
// them (tests).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QList>

// An archive built entry by entry, as a hostile peer might write it.
struct RawEntry {
  QByteArray name;
  QByteArray content;
  bool link = false;
};

inline void writeRawArchive(const QString &archiveName, const QList<RawEntry> &entries) {
  zip_t *zip = zip_open(QFile::encodeName(archiveName).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  ASSERT_NE(zip, nullptr);
  for (const RawEntry &e : entries) {
    zip_source_t *source = zip_source_buffer(zip, e.content.constData(), zip_uint64_t(e.content.size()), 0);
    const zip_int64_t index = zip_file_add(zip, e.name.constData(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << e.name.constData();
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);  // contents stay findable
    if (e.link)
      zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(S_IFLNK | 0777) << 16);
  }
  ASSERT_EQ(zip_close(zip), 0);
}

