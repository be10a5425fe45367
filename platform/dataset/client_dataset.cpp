// placeholder for moc: client_dataset
#include "platform/dataset/client_dataset.h"
