// placeholder for moc: local_connection
#include "platform/dataset/local_connection.h"
