// placeholder for moc: field
#include "platform/dataset/field.h"
