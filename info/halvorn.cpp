#include "info/halvorn.h"

void HalvornMain() {}
