#include "door/veldran.h"

void VeldranMain() {}
