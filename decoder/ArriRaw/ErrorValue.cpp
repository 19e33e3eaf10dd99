#include "ArriRaw/ErrorValue.h"
