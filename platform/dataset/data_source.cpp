// placeholder for moc: data_source
#include "platform/dataset/data_source.h"
