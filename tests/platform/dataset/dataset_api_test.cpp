// Placeholder: the dataset family links.
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/dataset_provider.h"
#include "platform/dataset/driver_query.h"
#include "platform/dataset/local_connection.h"

#include <gtest/gtest.h>

// Builds one object of each dataset class with its default constructor; for three of them,
// ClassName must equal the C++ class name.
TEST(DataSetApi, ClassNamesComeFromTheMetaObject) {
  TClientDataSet cds;
  TStringField field;
  TDriverQuery query;
  TDataSetProvider provider;
  TLocalConnection connection;
  TDataSource source;
  EXPECT_EQ(cds.ClassName(), QStringLiteral("TClientDataSet"));
  EXPECT_EQ(field.ClassName(), QStringLiteral("TStringField"));
  EXPECT_EQ(query.ClassName(), QStringLiteral("TDriverQuery"));
}
