// placeholder for moc: driver_query
#include "platform/dataset/driver_query.h"
