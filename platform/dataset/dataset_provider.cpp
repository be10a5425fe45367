// placeholder for moc: dataset_provider
#include "platform/dataset/dataset_provider.h"
