// placeholder for moc: dataset
#include "platform/dataset/dataset.h"
