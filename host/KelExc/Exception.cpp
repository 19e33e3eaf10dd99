#include "KelExc/Exception.h"
